#pragma once
#include <map>
#include <string>

#include "platform/file_system.h"
#include "tests/support/transcript.h"

namespace velk::testing {

// A little tree of folders and files in memory, with '/' as separator.
class MemoryFileSystem final : public FileSystem {
public:
    MemoryFileSystem(Transcript& transcript, std::string workingDirectory);

    void addFolder(const std::string& path);
    void addFile(const std::string& path, const std::string& content);
    // Content of a file, or nothing when there is none.
    std::optional<std::string> file(const std::string& path) const;
    // Every file below a folder, as name -> content.
    std::map<std::string, std::string> filesIn(const std::string& folder) const;
    const std::string& workingDirectory() const { return cwd_; }

    std::optional<std::string> currentDirectory() override;
    bool changeDirectory(const std::string& folder) override;
    Exclusive renameNoReplace(const std::string& from, const std::string& to) override;
    Exclusive copyToNew(const std::string& source, const std::string& to) override;
    bool replace(const std::string& from, const std::string& to) override;
    bool removeFile(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    std::string_view separators() const override { return "/"; }

private:
    std::string resolve(const std::string& path) const;
    bool isFolder(const std::string& absolute) const;
    bool isFile(const std::string& absolute) const { return files_.count(absolute) != 0; }
    bool parentIsFolder(const std::string& absolute) const;

    Transcript& transcript_;
    std::string cwd_;
    std::map<std::string, bool> folders_;  // absolute path -> exists
    std::map<std::string, std::string> files_;
};

}  // namespace velk::testing
