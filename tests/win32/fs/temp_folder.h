#pragma once
#include <optional>
#include <string>
#include <vector>

namespace velk::wintest {

// A real folder under the prefix's temporary directory, removed with all it
// holds afterwards; the working directory is put back first, since Windows
// will not remove a folder that is some process's working directory.
// Relative names use backslashes; paths come out as the UTF-8 texts that
// the file system interface takes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool created() const { return !root_.empty(); }
    std::string path(const std::string& relative = "") const;

    // Each with every folder above it; whether it worked.
    bool folder(const std::string& relative) const;
    bool file(const std::string& relative, const std::string& content) const;

    std::optional<std::string> contentOf(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Names in a folder, sorted, exactly as Windows holds them.
    std::vector<std::wstring> namesIn(const std::string& relative) const;
    // Whether the file is among those the system removes at the next restart.
    bool pendingRemovalAtRestart(const std::string& relative) const;
    // Volume and index: what makes a file the same file.
    std::optional<std::string> identityOf(const std::string& relative) const;

private:
    std::wstring root_;  // no trailing backslash
    std::wstring previous_;
};

// A Unix symbolic link at `link` to `target`, both under the folder, made as
// a user's Unix side would: wine makes none of its own.
bool unixLink(const TempFolder& temp, const char* target, const char* link);

std::wstring wide(const std::string& utf8);
std::wstring workingDirectory();
// What the system removes at the next restart, the names separated by '|'.
std::wstring pendingRemovalsAtRestart();
std::string utf8(const std::wstring& text);

}  // namespace velk::wintest
