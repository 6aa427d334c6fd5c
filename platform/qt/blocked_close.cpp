#include "platform/qt/blocked_close.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace velk::qt {
namespace {

unsigned atomNamed(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1,
                                                            static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return 0;
    const unsigned atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

BlockedCloseWatch::BlockedCloseWatch(const QWidget& window, std::function<void()> closeAsked)
    : window_(window), closeAsked_(std::move(closeAsked)) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    protocols_ = atomNamed(x11->connection(), "WM_PROTOCOLS");
    deleteWindow_ = atomNamed(x11->connection(), "WM_DELETE_WINDOW");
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
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const QWindow* native = window_.windowHandle();
    if (native == nullptr || client->window != native->winId() || client->type != protocols_ || client->format != 32 ||
        client->data.data32[0] != deleteWindow_)
        return false;
    const QWindow* modal = QGuiApplication::modalWindow();
    if (modal != nullptr && modal != native) closeAsked_();
    return false;
}

}  // namespace velk::qt
