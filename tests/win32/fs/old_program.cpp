// Stands in for an old velk.exe that is running: started from the target
// folder, it says so by setting the event named on its command line once it
// runs from its file, and runs until it is ended, or for two minutes at most
// so that a test that failed halfway leaves nothing behind for long.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) {
        HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (started) SetEvent(started);
    }
    Sleep(120000);
    return 0;
}
