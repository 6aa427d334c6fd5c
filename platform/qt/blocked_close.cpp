/*
 * Listens to the application's raw X11 events for a close request aimed at one window, and calls
 * back when a different modal window is blocking it. The constructor looks up the two atoms that
 * the filter compares messages with.
 */
#include "platform/qt/blocked_close.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include "platform/qt/x11_atom.h"

namespace velk::qt {

BlockedCloseWatch::BlockedCloseWatch(const QWidget& window, std::function<void()> closeAsked)
    : window_(window), closeAsked_(std::move(closeAsked)) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without an X11 connection no filter goes in; the destructor's removal then does nothing.
    if (x11 == nullptr || x11->connection() == nullptr) return;
    protocols_ = atomNamed(x11->connection(), "WM_PROTOCOLS", AtomIfMissing::None);
    deleteWindow_ = atomNamed(x11->connection(), "WM_DELETE_WINDOW", AtomIfMissing::None);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseWatch::~BlockedCloseWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Passed on unchanged: a close that Qt does deliver reaches the window's
// own close event, and one that it drops is only reported here.
bool BlockedCloseWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || protocols_ == 0) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before
    // comparing.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const QWindow* native = window_.windowHandle();
    if (native == nullptr || client->window != native->winId() || client->type != protocols_ || client->format != 32 ||
        client->data.data32[0] != deleteWindow_)
        return false;
    const QWindow* modal = QGuiApplication::modalWindow();
    // With no other modal window Qt delivers the close itself, and a report here would make it
    // count twice.
    if (modal != nullptr && modal != native) closeAsked_();
    return false;
}

}  // namespace velk::qt
