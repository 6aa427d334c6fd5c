#pragma once
#include <QAbstractNativeEventFilter>
#include <functional>

class QWidget;

namespace velk::qt {

// Qt hands a close that the window system asks for a window to nothing while
// a modal box blocks that window: a close from outside (a task list's,
// another program's) must still reach the program, which decides what it
// means. On X11 it is seen here and reported; elsewhere Qt's own rule holds.
class BlockedCloseWatch final : public QAbstractNativeEventFilter {
public:
    BlockedCloseWatch(const QWidget& window, std::function<void()> closeAsked);
    ~BlockedCloseWatch() override;
    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget& window_;
    std::function<void()> closeAsked_;
    unsigned protocols_ = 0;  // X atoms, once known
    unsigned deleteWindow_ = 0;
};

}  // namespace velk::qt
