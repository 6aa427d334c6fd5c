#include "platform/qt/form1_program.h"

#include "app/form1_events.h"
#include "paint/form1_resize.h"

namespace velk {

Form1Program::Form1Program(FileSystem& files) : window_(kForm1), forms_(window_) {
    QObject::connect(&window_, &Form1Window::buttonClicked, &window_, [this, &files](ControlId id) {
        if (id == ControlId::Command1) Command1_Click(forms_, files);
        if (id == ControlId::Command2) Command2_Click(forms_);
    });
    QObject::connect(&window_, &Form1Window::resizedByWindowSystem, &window_, [this] { Form1_Resize(forms_); });
    QObject::connect(&window_, &Form1Window::closedByWindowSystem, &window_, [this] { forms_.end(kOutcomeOfClose); });
}

void Form1Program::start() {
    Form1_Load(forms_);
    window_.show();
}

}  // namespace velk
