// The Linux window: Form1 on Qt Widgets, from the same layout and reporting
// the same events as Setup.exe's window (platform/win32/form1_window.cpp).
//
// What it does that Setup.exe's window does not:
// - sizes its client area from the real frame once the window manager has
//   framed it, and reports the resize that follows (adoptRealFrame);
// - places and sizes itself in device pixels, through the X server where
//   Qt's logical pixels cannot say the size of a scaled screen
//   (device_placement.cpp);
// - keeps the drawing as filled boxes in device pixels, for scaled displays
//   (backing_surface.cpp);
// - says in one line why no window can open (display_guard.cpp), underlines
//   access keys whatever the desktop says (access_key_style.cpp), and names
//   the buttons for screen readers without their arrows (spoken_caption.cpp);
// - its start opens the install's record and tells each call of the file
//   system in it (start.cpp, platform/linux/recorded_file_system.h), where
//   Setup.exe opens none yet: its size bound has no room for the record file.
//
// Behaviours of the window system it works around:
// - frames differ between window managers and are known only once shown
//   (adoptRealFrame, called from moveEvent, resizeEvent and changeEvent);
// - a hidden window gets no resize event (form1_forms.cpp: QtForms::setWidth);
// - a dialog's Escape closes it, which must not count as Cancel, and its own
//   close is only reported (keyPressEvent, closeEvent);
// - input that arrived while the install ran would act on the next box at
//   once (message_box.cpp: discardQueuedInput);
// - a close asked from outside while a box is up never reaches the window
//   (blocked_close.cpp);
// - a screen reader reads a dialog's introduction again each time a box
//   hands the activation back (introduction.cpp).
#include "platform/qt/form1_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/qt/dialog_font.h"
#include "platform/qt/introduction.h"
#include "platform/qt/qt_colour.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/spoken_caption.h"
#include "platform/qt/status_line.h"

namespace velk::qt {
namespace {

using ControlOrder = std::array<const ControlLayout*, kControlCount>;

// Rows from the top down, each row in tab order: intro; instruction and the
// box it names; Install, Cancel and status.
ControlOrder readingOrder(const FormLayout& layout) {
    ControlOrder order;
    for (std::size_t i = 0; i < kControlCount; ++i) order[i] = &layout.controls[i];
    std::stable_sort(order.begin(), order.end(), [](const ControlLayout* a, const ControlLayout* b) {
        return a->top != b->top ? a->top < b->top : a->tabIndex < b->tabIndex;
    });
    return order;
}

// A label that names no control and is not the status line.
bool introducesTheWindow(const FormLayout& layout, const ControlLayout& control) {
    return control.kind == ControlKind::Label && control.id != layout.namingLabel && control.id != layout.statusLine;
}

std::size_t slotOf(ControlId id) {
    return static_cast<std::size_t>(id);
}

Qt::WindowFlags flagsFor(const FormLayout& layout) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (layout.minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (layout.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

Form1Window::Form1Window(const FormLayout& layout)
    : QDialog(nullptr, flagsFor(layout)),
      layout_(layout),
      surface_(toQColor(layout.backColour), scale().devicePixelRatio()) {
    setWindowTitle(toQString(layout.caption));
    setAttribute(Qt::WA_OpaquePaintEvent);  // the surface covers every pixel

    setFont(dialogFont());  // every control takes it from the window

    // Qt stacks each new child over the ones before it (Win32 under them),
    // and screen readers walk them in that order: created in reading order,
    // the labels lie under the controls of their rows below (Label4's lowest
    // part under both buttons).
    const ControlOrder order = readingOrder(layout);
    for (const ControlLayout* control : order) buildControl(*control);
    label(layout.namingLabel)->setBuddy(controls_[slotOf(layout.namedControl)]);
    QStringList introduction;
    for (const ControlLayout* control : order)
        if (introducesTheWindow(layout, *control)) introduction << label(control->id)->text();
    introduceWindow(*this, introduction.join(' '));

    std::vector<const ControlLayout*> focusable;
    for (const ControlLayout& control : layout.controls)
        if (control.kind != ControlKind::Label) focusable.push_back(&control);
    std::sort(focusable.begin(), focusable.end(),
              [](const ControlLayout* a, const ControlLayout* b) { return a->tabIndex < b->tabIndex; });
    for (std::size_t i = 1; i < focusable.size(); ++i)
        setTabOrder(controls_[slotOf(focusable[i - 1]->id)], controls_[slotOf(focusable[i]->id)]);
    controls_[slotOf(layout.firstFocus)]->setFocus();

    // The layout places the client area inside a frame of its own design;
    // that frame's outer corner is where the window goes.
    const TwipScale twips = scale();
    const int frameSide = twips.toDevicePixels(layout.client.left);
    const int frameTop = twips.toDevicePixels(layout.client.top);
    frame_ = QMargins(frameSide, frameTop, frameSide, frameSide);
    outerCorner_ = screenRect().topLeft();
    outer_ = QSize(twips.toDevicePixels(layout.client.width), twips.toDevicePixels(layout.client.height)) +
             QSize(frame_.left() + frame_.right(), frame_.top() + frame_.bottom());
    applyOuterSize();
}

void Form1Window::buildControl(const ControlLayout& control) {
    const TwipScale twips = scale();
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(this);
            // Before any text: the first one already asks for the label's
            // accessible interface.
            if (control.id == layout_.statusLine)
                makeStatusLine(*label);
            else if (introducesTheWindow(layout_, control))
                makeIntroduction(*label);
            label->setTextFormat(Qt::PlainText);
            label->setText(toQString(control.text));
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setFocusPolicy(Qt::NoFocus);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, toQColor(layout_.labelForeColour));
            label->setPalette(palette);
            widget = label;
            break;
        }
        case ControlKind::TextBox: {
            auto* box = new QLineEdit(toQString(control.text), this);
            box->setMaxLength(INT_MAX);
            widget = box;
            break;
        }
        case ControlKind::CommandButton: {
            auto* button = new QPushButton(toQString(control.text), this);
            button->setAccessibleName(spokenCaption(button->text()));
            button->setAutoDefault(true);
            button->setDefault(control.id == layout_.defaultButton);
            const ControlId id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (!working_) emit buttonClicked(id);
            });
            widget = button;
            break;
        }
    }
    widget->setObjectName(toQString(control.name));
    widget->setGeometry(twips.toPixels(control.left), twips.toPixels(control.top), twips.toPixels(control.width),
                        twips.toPixels(control.height));
    controls_[slotOf(control.id)] = widget;
}

TwipScale Form1Window::scale() const {
    const QScreen* where = screen();
    return TwipScale(where->logicalDotsPerInch(), where->devicePixelRatio());
}

QRect Form1Window::screenRect() const {
    return placement_.screen();
}

QSize Form1Window::outerSize() const {
    return placement_.client() + QSize(frame_.left() + frame_.right(), frame_.top() + frame_.bottom());
}

void Form1Window::setOuterWidth(int devicePixels) {
    outer_.setWidth(devicePixels);
    applyOuterSize();
}

void Form1Window::setOuterHeight(int devicePixels) {
    outer_.setHeight(devicePixels);
    applyOuterSize();
}

// The surface takes the new size before the window does, so that the resize
// that follows is known to be the program's own.
void Form1Window::applyOuterSize() {
    const QSize client(std::max(1, outer_.width() - frame_.left() - frame_.right()),
                       std::max(1, outer_.height() - frame_.top() - frame_.bottom()));
    surface_.resize(client);
    placement_.place(outerCorner_, frame_, client);
    update();
}

void Form1Window::fillBox(double x1, double y1, double x2, double y2, QColor colour) {
    const TwipScale twips = scale();
    const QRect box(QPoint(twips.toDevicePixels(std::min(x1, x2)), twips.toDevicePixels(std::min(y1, y2))),
                    QPoint(twips.toDevicePixels(std::max(x1, x2)), twips.toDevicePixels(std::max(y1, y2))));
    surface_.fillBox(box, colour);
    const double ratio = twips.devicePixelRatio();
    update(QRectF(box.left() / ratio, box.top() / ratio, (box.width() + 1) / ratio, (box.height() + 1) / ratio)
               .toAlignedRect());
}

QLabel* Form1Window::label(ControlId id) const {
    return qobject_cast<QLabel*>(controls_[slotOf(id)]);
}

QLineEdit* Form1Window::textBox(ControlId id) const {
    return qobject_cast<QLineEdit*>(controls_[slotOf(id)]);
}

QPushButton* Form1Window::button(ControlId id) const {
    return qobject_cast<QPushButton*>(controls_[slotOf(id)]);
}

void Form1Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(layout_.backColour));
    surface_.paintOn(painter);
    if (!exposed_) {
        exposed_ = true;
        QTimer::singleShot(0, this, &Form1Window::adoptRealFrame);
    }
}

// Escape is the cancel button's key wherever the focus is. The dialog's own
// reject() is left alone: closing the window must not count as Cancel.
void Form1Window::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        button(layout_.cancelButton)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Form1Window::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!working_) emit closedByWindowSystem();
}

void Form1Window::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (exposed_) adoptRealFrame();
}

void Form1Window::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (exposed_) adoptRealFrame();
}

void Form1Window::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && exposed_) adoptRealFrame();
}

// Frames differ between window managers and are known only once the window
// is on screen: from then on the client area is sized so that the frame,
// not the client, has the outer size asked for.
void Form1Window::adoptRealFrame() {
    const std::optional<QMargins> real = placement_.frame();
    if (!real || *real == frame_) return;
    frame_ = *real;
    const QSize before = placement_.client();
    applyOuterSize();
    if (placement_.client() != before) reportResize();
}

// A size the window system chose is the window's size from then on.
void Form1Window::adoptWindowSystemSize() {
    const QSize client = placement_.client();
    outer_ = client + QSize(frame_.left() + frame_.right(), frame_.top() + frame_.bottom());
    surface_.resize(client);
    reportResize();
}

void Form1Window::reportResize() {
    if (working_)
        resizeUnreported_ = true;
    else
        emit resizedByWindowSystem();
}

void Form1Window::setWorking(bool working) {
    working_ = working;
    if (working || !resizeUnreported_) return;
    resizeUnreported_ = false;
    QTimer::singleShot(0, this, &Form1Window::resizedByWindowSystem);
}

}  // namespace velk::qt
