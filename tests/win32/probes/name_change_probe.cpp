// Listens, as a screen reader does, for the name changes and live region
// changes of the controls of the window titled on its command line, and asks
// the control for its new text the way an accessibility proxy does:
// WM_GETTEXT sent to it with a second's timeout, at the change and then again
// every quarter second, as a reader refreshing its view. One line per
// question on stdout, until the window is gone or ten minutes have passed:
//   name TEXT      the control answered with TEXT
//   live TEXT      at a live region change, the control answered with TEXT
//   unanswered     it did not answer within the second
#include <windows.h>

#include <cstdio>

#include "tests/win32/probes/window_search.h"

namespace {

HWND g_window = nullptr;
HWND g_changed = nullptr;  // the control whose name changed last

void askName(HWND control, const char* kind = "name") {
    wchar_t text[256] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                             &length)) {
        std::puts("unanswered");
    } else {
        char utf8[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s %s\n", kind, utf8);
    }
    std::fflush(stdout);
}

constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED

void CALLBACK changed(HWINEVENTHOOK, DWORD event, HWND control, LONG, LONG, DWORD, DWORD) {
    if (!control || GetAncestor(control, GA_ROOT) != g_window || control == g_window) return;
    if (event == kLiveRegionChanged) return askName(control, "live");
    if (event != EVENT_OBJECT_NAMECHANGE) return;
    g_changed = control;
    askName(control);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: name_change_probe TITLE\n", stderr);
        return 64;
    }
    g_window = velk::probes::waitForWindow(argv[1]);
    if (!g_window) {
        std::puts("no window");
        return 1;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(g_window, &process);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, kLiveRegionChanged, nullptr, &changed, process, 0,
                                         WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        std::puts("no hook");
        return 1;
    }
    std::puts("hooked");
    std::fflush(stdout);
    // Out-of-context events arrive through this thread's message queue.
    for (const DWORD began = GetTickCount(); IsWindow(g_window) && GetTickCount() - began < 600000;) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT) == WAIT_TIMEOUT && g_changed)
            askName(g_changed);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return 0;
}
