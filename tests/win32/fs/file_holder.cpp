// Stands in for another program that has a file open for a moment: a virus
// scanner, the search indexer, a file manager reading the icon, a download
// being finished.
//
//   win32_file_holder.exe FILE read|write SHARING TRIGGER MILLISECONDS EVENT
//
// SHARING is any of the letters r, w and d (read, write and delete sharing),
// or "-" for none. Once TRIGGER exists (or at once for "-"), the holder opens
// FILE with that access and sharing, sets the event named EVENT, holds the
// file for MILLISECONDS and closes it. Exit status 0 when it held the file
// for the whole time; 1 when the trigger never came or the file would not
// open, within two minutes, so that a test that failed halfway leaves
// nothing behind for long; 2 for a wrong command line.
#include <windows.h>

#include <cwchar>

namespace {

constexpr DWORD kGiveUpAfter = 120000;

DWORD sharingOf(const wchar_t* letters) {
    DWORD sharing = 0;
    for (const wchar_t* c = letters; *c; ++c) {
        if (*c == L'r') sharing |= FILE_SHARE_READ;
        if (*c == L'w') sharing |= FILE_SHARE_WRITE;
        if (*c == L'd') sharing |= FILE_SHARE_DELETE;
    }
    return sharing;
}

bool exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 7) return 2;
    const wchar_t* file = argv[1];
    const DWORD access = std::wcscmp(argv[2], L"write") == 0 ? GENERIC_WRITE : GENERIC_READ;
    const DWORD sharing = sharingOf(argv[3]);
    const wchar_t* trigger = std::wcscmp(argv[4], L"-") == 0 ? nullptr : argv[4];
    const DWORD holdFor = std::wcstoul(argv[5], nullptr, 10);
    HANDLE held = INVALID_HANDLE_VALUE;
    // Polled, not watched: a change notification comes too late for a name
    // that is there for a few milliseconds only.
    for (const ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kGiveUpAfter; Sleep(1)) {
        if (trigger && !exists(trigger)) continue;
        held = CreateFileW(file, access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        if (held != INVALID_HANDLE_VALUE) break;
    }
    if (held == INVALID_HANDLE_VALUE) return 1;
    HANDLE holding = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[6]);
    if (holding) {
        SetEvent(holding);
        CloseHandle(holding);
    }
    Sleep(holdFor);
    CloseHandle(held);
    return 0;
}
