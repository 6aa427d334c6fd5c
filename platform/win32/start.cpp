#include <windows.h>

#include "platform/start.h"
#include "platform/win32/form1_window.h"
#include "platform/win32/program_end.h"
#include "platform/win32/win32_file_system.h"

namespace velk {

// The program ends inside, at once, whichever way it ends: what is made here
// is never taken down, as the process goes with it.
int startForms(int, char**, const FormLayout& layout) {
    // No install record yet: the record file (record_file.h) does not fit
    // in Setup.exe's size bound, and the lines go nowhere without one.
    win32::Win32FileSystem files;
    // From the start, so that what becomes of the folder's name before the
    // first press changes nothing; a failure here is met again at that press.
    static_cast<void>(files.holdStartFolder());
    win32::Form1Window form(GetModuleHandleW(nullptr), layout, files);
    if (!form.create()) win32::endProgramNow(Outcome::NoWindow);
    form.run();
}

}  // namespace velk
