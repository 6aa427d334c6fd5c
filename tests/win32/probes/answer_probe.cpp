// Asks the window titled on its command line, as the system does before it
// calls a window hung, whether its program answers: every quarter second a
// WM_NULL sent with SMTO_ABORTIFHUNG and a second's timeout, and
// IsHungAppWindow. One line per question on stdout, until the window is gone
// or ten minutes have passed:
//   answered MS    the answer came after MS milliseconds
//   unanswered MS  the timeout, or the system's judgement that it hangs
//   hung           IsHungAppWindow said so
#include <windows.h>

#include <cstdio>

#include "tests/win32/probes/window_search.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: answer_probe TITLE\n", stderr);
        return 64;
    }
    HWND window = velk::probes::waitForWindow(argv[1]);
    if (!window) {
        std::puts("no window");
        return 1;
    }
    std::puts("found");
    std::fflush(stdout);
    for (const DWORD began = GetTickCount(); IsWindow(window) && GetTickCount() - began < 600000;) {
        const DWORD before = GetTickCount();
        DWORD_PTR result = 0;
        const bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000,
                                                  &result) != 0;
        const DWORD took = GetTickCount() - before;
        std::printf("%s %lu\n", answered ? "answered" : "unanswered", static_cast<unsigned long>(took));
        if (IsHungAppWindow(window)) std::puts("hung");
        std::fflush(stdout);
        Sleep(250);
    }
    return 0;
}
