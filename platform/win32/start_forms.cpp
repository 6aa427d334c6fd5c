/*
 * Creates the form, then runs it; failed creation returns 1 without running.
 */
#include <windows.h>

#include "platform/start.h"
#include "platform/win32/form_window.h"

namespace velk {

int startForms(int, char**) {
    win32::FormWindow form(GetModuleHandleW(nullptr));
    if (!form.create()) return 1;
    return form.run();
}

}  // namespace velk
