#include "platform/qt/device_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/qt/x11_atom.h"

namespace velk::qt {
namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

int rounded(double value) {
    return static_cast<int>(std::lrint(value));
}

QSize scaled(QSize size, double ratio) {
    return QSize(rounded(size.width() * ratio), rounded(size.height() * ratio));
}

// Qt's own logical size of a screen of this device size: its rounding, a
// half going up.
bool hasLogicalSize(QSize device, double ratio, QSize logical) {
    return static_cast<int>(std::floor(device.width() / ratio + 0.5)) == logical.width() &&
           static_cast<int>(std::floor(device.height() / ratio + 0.5)) == logical.height();
}

// The monitor that Qt made the screen from: Qt keeps its top-left corner in
// device pixels and divides its size by the scale. Without RandR 1.5 there
// is only the logical size to go by, which is off by a pixel where the scale
// does not divide it.
QRect deviceScreen(xcb_connection_t* connection, const QScreen& screen) {
    const QRect logical = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    const QRect estimate(logical.topLeft(), scaled(logical.size(), ratio));
    if (connection == nullptr) return estimate;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr == nullptr || !randr->present) return estimate;
    xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    const bool hasMonitors = version != nullptr && (version->major_version > 1 || version->minor_version >= 5);
    std::free(version);
    if (!hasMonitors) return estimate;
    for (xcb_screen_iterator_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)); root.rem;
         xcb_screen_next(&root)) {
        xcb_randr_get_monitors_reply_t* monitors = xcb_randr_get_monitors_reply(
            connection, xcb_randr_get_monitors(connection, root.data->root, 1), nullptr);
        if (monitors == nullptr) continue;
        std::optional<QRect> found;
        for (xcb_randr_monitor_info_iterator_t monitor = xcb_randr_get_monitors_monitors_iterator(monitors);
             monitor.rem && !found; xcb_randr_monitor_info_next(&monitor)) {
            const QRect device(monitor.data->x, monitor.data->y, monitor.data->width, monitor.data->height);
            if (device.topLeft() == logical.topLeft() && hasLogicalSize(device.size(), ratio, logical.size()))
                found = device;
        }
        std::free(monitors);
        if (found) return *found;
    }
    return estimate;
}

// ICCCM's WM_SIZE_HINTS, 18 values; only those the window needs are set.
enum SizeHintFlag : std::uint32_t {
    kUserPosition = 1u << 0,
    kProgramPosition = 1u << 2,
    kMinimumSize = 1u << 4,
    kMaximumSize = 1u << 5,
    kGravity = 1u << 9,
};
constexpr std::uint32_t kStaticGravity = 10;  // the position is the client area's

}  // namespace

DevicePlacement::DevicePlacement(QWidget& window, std::function<void()> frameChanged,
                                 std::function<void()> resizedFromOutside)
    : window_(window), frameChanged_(std::move(frameChanged)), resizedFromOutside_(std::move(resizedFromOutside)) {
    xcb_connection_t* connection = x11Connection();
    x11_ = connection != nullptr;
    if (x11_) {
        frameExtents_ = atomNamed(connection, "_NET_FRAME_EXTENTS", AtomIfMissing::Make);
        QCoreApplication::instance()->installNativeEventFilter(this);
    } else {
        window_.installEventFilter(this);
    }
}

DevicePlacement::~DevicePlacement() {
    if (x11_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    else
        window_.removeEventFilter(this);
}

QRect DevicePlacement::screen() const {
    return deviceScreen(x11Connection(), *window_.screen());
}

std::optional<QMargins> DevicePlacement::frame() const {
    if (!window_.isVisible() || window_.windowHandle() == nullptr) return std::nullopt;
    if (x11_ && frameExtents_ != 0 && nativeWindow() != 0) {
        xcb_connection_t* connection = x11Connection();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, nativeWindow(), frameExtents_, XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        std::optional<QMargins> extents;
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            // left, right, top, bottom
            extents = QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                               static_cast<int>(values[3]));
        }
        std::free(reply);
        if (extents) return extents;
    }
    // A window manager that does not say: Qt's own finding, in its logical pixels.
    const QMargins logical = window_.windowHandle()->frameMargins();
    const double ratio = window_.devicePixelRatioF();
    return QMargins(rounded(logical.left() * ratio), rounded(logical.top() * ratio), rounded(logical.right() * ratio),
                    rounded(logical.bottom() * ratio));
}

// Between its showing and its mapping the window is asked nothing: it is
// placed once it maps. Under openbox a request of Qt's in between, meeting
// the program's own in the window manager's queue, left the frame a frame's
// width off the screen's corner now and then.
void DevicePlacement::place(QPoint outerCorner, QMargins frame, QSize client) {
    corner_ = outerCorner;
    frame_ = frame;
    client_ = client;
    if (mapped_)
        placeThroughX11();
    else if (!x11_ || nativeWindow() == 0)
        placeThroughQt();
}

// Before the window shows there is no X window to place, and what Qt gives
// it at its first showing is as near as Qt comes.
void DevicePlacement::placeThroughQt() {
    const QScreen& screen = *window_.screen();
    const double ratio = screen.devicePixelRatio();
    const QRect device = this->screen();
    const QPoint logicalCorner = screen.geometry().topLeft() + QPoint(rounded((corner_.x() - device.x()) / ratio),
                                                                      rounded((corner_.y() - device.y()) / ratio));
    logicalClient_ = QSize(std::max(1, rounded(client_.width() / ratio)),
                           std::max(1, rounded(client_.height() / ratio)));
    window_.setFixedSize(logicalClient_);
    window_.move(logicalCorner);
}

// The size hints are the window's own: a fixed size in device pixels, in no
// steps. The position is the client area's, as Qt's own hints have it
// (static gravity), so that the window manager reads it alike whichever
// hints it holds when the request comes.
void DevicePlacement::placeThroughX11() {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t window = nativeWindow();
    if (connection == nullptr || window == 0) return;
    const auto x = static_cast<std::uint32_t>(corner_.x() + frame_.left());
    const auto y = static_cast<std::uint32_t>(corner_.y() + frame_.top());
    const auto width = static_cast<std::uint32_t>(std::max(1, client_.width()));
    const auto height = static_cast<std::uint32_t>(std::max(1, client_.height()));
    std::array<std::uint32_t, 18> hints{};
    hints[0] = kUserPosition | kProgramPosition | kMinimumSize | kMaximumSize | kGravity;
    hints[1] = x;
    hints[2] = y;
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    hints[17] = kStaticGravity;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    const std::array<std::uint32_t, 4> geometry{x, y, width, height};
    lastPlacement_ = xcb_configure_window(
                         connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         geometry.data())
                         .sequence;
    xcb_flush(connection);
}

unsigned DevicePlacement::nativeWindow() const {
    const QWindow* native = window_.windowHandle();
    return native != nullptr && native->handle() != nullptr ? static_cast<unsigned>(native->winId()) : 0;
}

// Passed on unchanged: Qt follows the same events for its own idea of the
// window, in logical pixels.
bool DevicePlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const unsigned window = nativeWindow();
    if (window == 0) return false;
    switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY:
            // Qt has given the window its own size hints as it showed it.
            if (static_cast<const xcb_map_notify_event_t*>(message)->window != window) break;
            mapped_ = true;
            placeThroughX11();
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->window == window && property->atom == frameExtents_ && frameChanged_) frameChanged_();
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
            // Sizes from before the last placement are on their way out.
            if (configure->window != window || !mapped_ ||
                static_cast<std::int32_t>(event->full_sequence - lastPlacement_) < 0)
                break;
            const QSize size(configure->width, configure->height);
            if (size == client_) break;
            client_ = size;
            resizedFromOutside_();
            break;
        }
        default: break;
    }
    return false;
}

// Without X11 the window's resizes are Qt's: one to another size than
// placed comes from the window system.
bool DevicePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize && window_.size() != logicalClient_) {
        logicalClient_ = window_.size();
        const double ratio = window_.devicePixelRatioF();
        client_ = QSize(static_cast<int>(std::ceil(logicalClient_.width() * ratio)),
                        static_cast<int>(std::ceil(logicalClient_.height() * ratio)));
        resizedFromOutside_();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velk::qt
