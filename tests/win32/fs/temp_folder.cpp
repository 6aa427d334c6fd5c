/*
 * Gives each test a folder of its own under the system's temporary folder, with helpers to fill it
 * and to look at what a test left there. Paths are given relative to that root as UTF-8 and pass
 * through path and wide on their way to the wide Windows calls. The constructor notes the working
 * directory before a test changes it; the destructor goes back there and then removes the tree.
 * Failures are reported through return values, so callers check created and the results of file
 * and folder before relying on them.
 */
#include "tests/win32/fs/temp_folder.h"

#include <windows.h>

#include <algorithm>

namespace velk::wintest {

std::wstring workingDirectory() {
    // With no buffer the call returns the size including the terminator, the second call the
    // length without it, and the resize cuts the difference: for "C:\t" first 5, then 4.
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

namespace {

void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following ".." would climb out of the folder and delete its parent's content. In a
            // do-while loop, continue still evaluates the condition, so the search moves on to the
            // next entry.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        // Closed before the folder is removed, since an open search keeps a handle on it.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring pendingRemovalsAtRestart() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return L"";
    DWORD size = 0;
    std::wstring names;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        // size is in bytes, the string counts wchar_t, and one more element stays zero as an end:
        // 40 bytes give 21 elements.
        names.resize(size / sizeof(wchar_t) + 1);
        if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(names.data()), &size) != ERROR_SUCCESS)
            names.clear();
    }
    RegCloseKey(key);
    // The value is a list of strings separated by zeros, which would cut a printed message short
    // at the first name. An empty string in the list, which marks a removal rather than a rename,
    // shows up as two bars in a row.
    for (wchar_t& c : names)
        if (c == L'\0') c = L'|';
    return names;
}

bool TempFolder::pendingRemovalAtRestart(const std::string& relative) const {
    // Looks for the path anywhere in the listing, so the prefix that Windows stores before it does
    // not matter. A listing that could not be read is empty and gives false.
    return pendingRemovalsAtRestart().find(wide(path(relative))) != std::wstring::npos;
}

std::wstring wide(const std::string& utf8) {
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only counts. "Vélk ß.exe" is 12 bytes in UTF-8 and gives 10 wide characters.
    // Invalid UTF-8 gives 0 because of the flag, and the result is then an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, text.data(), length);
    return text;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // The explicit size leaves the terminator out of the count, so the result has no stray zero at
    // its end.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

TempFolder::TempFolder() : previous_(workingDirectory()) {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // On success the length excludes the terminator; a larger value is the size that would have
    // been needed, with nothing usable in base.
    if (length == 0 || length > MAX_PATH) return;
    std::wstring prefix(base, length);
    // Windows ends the path with a backslash; it is dropped because the candidate adds its own.
    if (prefix.back() == L'\\') prefix.pop_back();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        // The process id keeps test programs that run at once apart, the tick count and attempt
        // keep folders within one process apart.
        const std::wstring candidate = prefix + L"\\velk-fs-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(GetTickCount() + attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            // Set only after the folder was really made, so the destructor never removes one that
            // was there before.
            root_ = candidate;
            return;
        }
        // Only a taken name is worth another try. After any other error root_ stays empty.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempFolder::~TempFolder() {
    // Must come first: Windows does not remove a folder that is a process's working directory.
    SetCurrentDirectoryW(previous_.c_str());
    // With an empty root_ the search in removeTree would be for "\*", the root of the current
    // drive.
    if (created()) removeTree(root_);
}

std::string TempFolder::path(const std::string& relative) const {
    return relative.empty() ? utf8(root_) : utf8(root_) + "\\" + relative;
}

bool TempFolder::folder(const std::string& relative) const {
    std::wstring path = root_;
    const std::wstring rest = wide(relative);
    std::size_t start = 0;
    // Makes one level per round: "a\b" creates "a" and then "a\b". A level that exists already is
    // fine, so calls may share parents.
    while (start < rest.size()) {
        std::size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        path += L"\\" + rest.substr(start, end - start);
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        start = end + 1;
    }
    return true;
}

bool TempFolder::file(const std::string& relative, const std::string& content) const {
    const std::size_t slash = relative.rfind('\\');
    // Parents are made on the way, so "start\velk.exe" needs no earlier call to folder.
    if (slash != std::string::npos && !folder(relative.substr(0, slash))) return false;
    HANDLE file = CreateFileW(wide(path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                       written == content.size();
    // CloseHandle stands first so that the handle is closed even when the write failed.
    return CloseHandle(file) && wrote;
}

std::optional<std::string> TempFolder::contentOf(const std::string& relative) const {
    // Opening fails for a folder as well as for a missing file, so both give nullopt. An empty
    // file gives an empty string instead.
    HANDLE file = CreateFileW(wide(path(relative)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content;
    char chunk[4096];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0) content.append(chunk, got);
    CloseHandle(file);
    // A read error gives nullopt rather than the part read so far, which could pass for the whole
    // content.
    if (!read) return std::nullopt;
    return content;
}

bool TempFolder::exists(const std::string& relative) const {
    // True for folders as well as files.
    return GetFileAttributesW(wide(path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> TempFolder::namesIn(const std::string& relative) const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wide(path(relative)) + L"\\*").c_str(), &found);
    // A missing folder gives the same empty list as an empty one.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The order of a search depends on the file system; sorting lets tests compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> TempFolder::identityOf(const std::string& relative) const {
    // Access 0 asks for the file's data about itself only, and the backup flag lets folders be
    // opened too.
    HANDLE file = CreateFileW(wide(path(relative)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!got) return std::nullopt;
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
           std::to_string(info.nFileIndexLow);
}

// Wine makes no link of its own (CreateSymbolicLinkW only says it did), but
// it starts Unix programs: ln makes one, as a user's Unix side would.
bool unixLink(const TempFolder& temp, const char* target, const char* link) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Only wine's kernel32 exports this function; on Windows the result is false.
    if (!unixName) return false;
    char* from = unixName(wide(temp.path(target)).c_str());
    char* to = unixName(wide(temp.path(link)).c_str());
    std::wstring command = L"ln -s \"" + wide(from ? from : "") + L"\" \"" + wide(to ? to : "") + L"\"";
    // The names come from the process heap and belong to the caller. They are released after
    // command has copied them.
    HeapFree(GetProcessHeap(), 0, from);
    HeapFree(GetProcessHeap(), 0, to);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The exit of ln is not waited for. The link itself is looked for instead, every 10 ms for
    // about 5 seconds.
    for (int tries = 0; tries < 500; ++tries) {
        if (temp.exists(link)) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace velk::wintest
