/*
 * Connects the window's signals to the program's handlers, then starts it with Load run before the
 * window is shown.
 */
#include "platform/qt/form1_program.h"

#include "platform/window_events.h"

namespace velk::qt {

Form1Program::Form1Program(const FormLayout& layout, FileSystem& files) : window_(layout), forms_(window_) {
    // The handler keeps a reference to files, which must outlive the window.
    QObject::connect(&window_, &Form1Window::buttonClicked, &window_,
                     [this, &files](ControlId id) { buttonPressed(forms_, files, id); });
    QObject::connect(&window_, &Form1Window::resizedByWindowSystem, &window_, [this] { formResized(forms_); });
    QObject::connect(&window_, &Form1Window::closedByWindowSystem, &window_, [this] { closeRequested(forms_); });
}

void Form1Program::start() {
    formLoaded(forms_);
    window_.show();
}

}  // namespace velk::qt
