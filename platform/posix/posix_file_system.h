#pragma once
#include "platform/file_system.h"

namespace velk {

// The held folder is an O_DIRECTORY descriptor; every operation on a name
// goes through it with the *at calls.
class PosixFileSystem final : public FileSystem {
public:
    PosixFileSystem() = default;
    ~PosixFileSystem() override;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;

    Maybe<std::string> currentDirectory() override;
    Result changeDirectory(const std::string& folder) override;
    Result holdFolder() override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(const std::string& source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view) override { return false; }
    Finding sameEntry(const std::string& source, std::string_view name) override;

private:
    int folder_ = -1;
};

}  // namespace velk
