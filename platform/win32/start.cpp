#include <windows.h>

#include "platform/start.h"
#include "platform/win32/form1_window.h"
#include "platform/win32/program_end.h"
#include "platform/win32/record_file.h"
#include "platform/win32/win32_file_system.h"

namespace velk {

// The program ends inside, at once, whichever way it ends: what is made here
// is never taken down, as the process goes with it.
int startForms(int, char**, const FormLayout& layout) {
    // First, so that the record tells all of the run; one that cannot be
    // made changes nothing else.
    win32::Win32RecordFile record;
    win32::Win32FileSystem files;
    // From the start, so that what becomes of the folder's name before the
    // first press changes nothing; a failure here is met again at that press.
    static_cast<void>(files.holdStartFolder());
    win32::Form1Window form(GetModuleHandleW(nullptr), layout, files);
    form.setRecord(record);
    if (!form.create()) win32::endProgramNow(Outcome::NoWindow);
    form.run();
}

}  // namespace velk
