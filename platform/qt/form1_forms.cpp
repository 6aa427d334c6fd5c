#include "platform/qt/form1_forms.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "platform/qt/form1_window.h"
#include "platform/qt/message_box.h"
#include "platform/qt/program_end.h"
#include "platform/qt/qt_colour.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/status_line.h"
#include "platform/qt/work_thread.h"
#include "platform/window_events.h"

namespace velk::qt {

// The long steps' thread starts with the window, not with a press.
QtForms::QtForms(Form1Window& window) : window_(window) {
    startWorkThread();
}

Twip QtForms::screenWidth() const {
    return static_cast<Twip>(std::lrint(window_.scale().fromDevicePixels(window_.screenRect().width())));
}

Twip QtForms::screenHeight() const {
    return static_cast<Twip>(std::lrint(window_.scale().fromDevicePixels(window_.screenRect().height())));
}

// A hidden window gets no resize event, so the size change paints here,
// inside the call, as Resize must.
void QtForms::setWidth(Twip width) {
    window_.setOuterWidth(window_.scale().toDevicePixels(width));
    formResized(*this);
}

void QtForms::setHeight(Twip height) {
    window_.setOuterHeight(window_.scale().toDevicePixels(height));
    formResized(*this);
}

double QtForms::Width() const {
    return window_.scale().fromDevicePixels(window_.outerSize().width());
}

double QtForms::Height() const {
    return window_.scale().fromDevicePixels(window_.outerSize().height());
}

void QtForms::Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) {
    window_.fillBox(x1, y1, x2, y2, toQColor(colour));
}

Result QtForms::setCaption(ControlId label, std::string_view text) {
    QLabel* target = window_.label(label);
    if (target == nullptr) return false;
    // QLabel::setText raises the accessible name change; a screen reader
    // speaks the status line from its announcement.
    target->setText(toQString(text));
    if (label == window_.statusLine()) announceStatus(*target);
    return true;
}

// QWidget::repaint paints at once, the window's surface behind the
// transparent label included, and hands the pixels to the window system.
Result QtForms::repaint(ControlId label) {
    QLabel* target = window_.label(label);
    if (target == nullptr) return false;
    target->repaint();
    return true;
}

Maybe<std::string> QtForms::text(ControlId textBox) {
    const QLineEdit* box = window_.textBox(textBox);
    if (box == nullptr) return std::nullopt;
    return toUtf8(box->text());
}

Result QtForms::keepAliveWhile(Work& work) {
    return qt::keepAliveWhile(window_, work);
}

Result QtForms::messageBox(std::string_view prompt, std::string_view title) {
    showMessageBox(window_, prompt, title);
    return true;
}

void QtForms::end(Outcome outcome) {
    endProgramNow(outcome);
}

}  // namespace velk::qt
