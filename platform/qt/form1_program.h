#pragma once
#include "platform/file_system.h"
#include "platform/qt/form1_window.h"
#include "platform/qt/qt_forms.h"

namespace velk {

// The window, the operations on it and its four handlers, wired together.
class Form1Program {
public:
    explicit Form1Program(FileSystem& files);

    // Load, then the first showing, with the focus where the layout puts it.
    void start();

    Form1Window& window() { return window_; }
    QtForms& forms() { return forms_; }

private:
    Form1Window window_;
    QtForms forms_;
};

}  // namespace velk
