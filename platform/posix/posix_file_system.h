#pragma once
#include "platform/file_system.h"

namespace velk {

class PosixFileSystem final : public FileSystem {
public:
    Maybe<std::string> currentDirectory() override;
    Result changeDirectory(const std::string& folder) override;
    Exclusive renameNoReplace(const std::string& from, const std::string& to) override;
    Exclusive copyToNew(const std::string& source, const std::string& to) override;
    Result replace(const std::string& from, const std::string& to) override;
    Result removeFile(const std::string& path) override;
    Result removeAtRestart(const std::string&) override { return false; }
    bool sameEntry(const std::string& a, const std::string& b) override;
    std::string_view separators() const override { return "/"; }
};

}  // namespace velk
