#pragma once
#include "platform/file_system.h"
#include "platform/qt/form1_forms.h"
#include "platform/qt/form1_window.h"

namespace velk::qt {

// The window and the operations on it, its events reported to the program.
class Form1Program {
public:
    Form1Program(const FormLayout& layout, FileSystem& files);

    // Load, then the first showing, with the focus where the layout puts it.
    void start();

    Form1Window& window() { return window_; }
    QtForms& forms() { return forms_; }

private:
    Form1Window window_;
    QtForms forms_;
};

}  // namespace velk::qt
