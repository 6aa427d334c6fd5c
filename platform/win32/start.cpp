#include <windows.h>

#include "platform/start.h"
#include "platform/win32/form1_window.h"
#include "platform/win32/win32_file_system.h"

namespace velk {

int startForms(int, char**, const FormLayout& layout) {
    win32::Win32FileSystem files;
    win32::Form1Window form(GetModuleHandleW(nullptr), layout, files);
    if (!form.create()) return 1;
    return form.run();
}

}  // namespace velk
