#pragma once
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace velk::qt {

// A top-level window placed by the outer corner of its frame and sized by its
// client area, both in device pixels. Qt places windows in whole logical
// pixels, which on a scaled screen cannot give every device size (at 1.5 no
// whole number of them makes 1918), rounds the frame's margins to them, and
// tells the window manager to size in steps of its rounded scale (2 at 1.5).
// On X11 the window is therefore placed and held at its size through the X
// server itself once it is on screen; elsewhere through Qt, as near as its
// logical pixels come.
class DevicePlacement final : public QObject, public QAbstractNativeEventFilter {
public:
    // frameChanged: the window manager framed the window anew.
    // resizedFromOutside: the window system gave the client area a size of
    // its own, which client() holds from then on.
    DevicePlacement(QWidget& window, std::function<void()> frameChanged, std::function<void()> resizedFromOutside);
    ~DevicePlacement() override;
    DevicePlacement(const DevicePlacement&) = delete;
    DevicePlacement& operator=(const DevicePlacement&) = delete;

    // The screen the window is on.
    QRect screen() const;
    // The window manager's frame around the client area, once it has framed
    // the window.
    std::optional<QMargins> frame() const;
    // The frame's outer corner on the screen, the frame as the client area's
    // position in it is reckoned from, and the client area's size.
    void place(QPoint outerCorner, QMargins frame, QSize client);
    // As placed, or as the window system sized it since.
    QSize client() const { return client_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeThroughQt();
    void placeThroughX11();
    unsigned nativeWindow() const;

    QWidget& window_;
    std::function<void()> frameChanged_;
    std::function<void()> resizedFromOutside_;
    QPoint corner_;
    QMargins frame_;
    QSize client_;
    QSize logicalClient_;  // as last asked of Qt
    bool x11_ = false;
    bool mapped_ = false;         // on X11: shown, and placed through the X server since
    unsigned lastPlacement_ = 0;  // on X11: the sequence number of the last request to place it
    unsigned frameExtents_ = 0;   // X atoms, once known
};

}  // namespace velk::qt
