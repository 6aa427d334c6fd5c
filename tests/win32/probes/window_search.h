#pragma once
#include <windows.h>

namespace velk::probes {

// The top-level window of that title, looked for every 50 ms for up to a
// minute, as the program under watch may still be starting; nullptr after.
inline HWND waitForWindow(const wchar_t* title) {
    for (int tries = 0; tries < 1200; ++tries) {
        if (HWND window = FindWindowW(nullptr, title)) return window;
        Sleep(50);
    }
    return nullptr;
}

}  // namespace velk::probes
