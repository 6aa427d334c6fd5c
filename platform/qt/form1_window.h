#pragma once
#include <QDialog>
#include <QMargins>
#include <array>

#include "platform/form_layout.h"
#include "platform/qt/backing_surface.h"
#include "platform/qt/blocked_close.h"
#include "platform/qt/device_placement.h"
#include "platform/qt/twip_scale.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velk::qt {

// The upgrade window as native widgets, built from its layout table. It only
// translates: clicks, the cancel key and a close by the window system leave
// it as signals; what they mean is decided elsewhere.
class Form1Window final : public QDialog {
    Q_OBJECT

public:
    explicit Form1Window(const FormLayout& layout);

    TwipScale scale() const;
    QRect screenRect() const;  // device pixels
    QSize outerSize() const;   // device pixels, frame and caption included
    void setOuterWidth(int devicePixels);
    void setOuterHeight(int devicePixels);

    // A box in client twips, drawn on the backing surface and shown.
    void fillBox(double x1, double y1, double x2, double y2, QColor colour);
    // What the window shows behind its controls, in device pixels.
    QImage surface() const { return surface_.image(); }

    // While the install's work runs, clicks and closes go unreported: input
    // then has no say. A resize by the window system is reported once the
    // work has ended, from the event loop.
    void setWorking(bool working);

    QLabel* label(ControlId id) const;
    ControlId statusLine() const { return layout_.statusLine; }
    QLineEdit* textBox(ControlId id) const;
    QPushButton* button(ControlId id) const;

signals:
    void buttonClicked(velk::ControlId id);
    void closedByWindowSystem();
    // The client area changed size without the program asking for it.
    void resizedByWindowSystem();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControl(const ControlLayout& control);
    void applyOuterSize();
    void adoptRealFrame();
    void adoptWindowSystemSize();
    void reportResize();

    const FormLayout& layout_;
    std::array<QWidget*, kControlCount> controls_{};
    BackingSurface surface_;
    // Frame and caption around the client area, in device pixels. Until the
    // window system has framed the window they are the ones the layout was
    // designed with.
    QMargins frame_;
    QPoint outerCorner_;  // device pixels of the screen
    QSize outer_;         // the outer size asked for, in device pixels
    bool exposed_ = false;
    bool working_ = false;
    bool resizeUnreported_ = false;
    DevicePlacement placement_{*this, [this] { adoptRealFrame(); }, [this] { adoptWindowSystemSize(); }};
    BlockedCloseWatch blockedCloses_{*this, [this] {
                                         if (!working_) emit closedByWindowSystem();
                                     }};
};

}  // namespace velk::qt
