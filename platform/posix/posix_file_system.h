#pragma once
#include "platform/file_system.h"

namespace velk {

class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::string> currentDirectory() override;
    bool changeDirectory(const std::string& folder) override;
    Exclusive renameNoReplace(const std::string& from, const std::string& to) override;
    Exclusive copyToNew(const std::string& source, const std::string& to) override;
    bool replace(const std::string& from, const std::string& to) override;
    bool removeFile(const std::string& path) override;
    bool removeAtRestart(const std::string&) override { return false; }
    bool sameEntry(const std::string& a, const std::string& b) override;
    std::string_view separators() const override { return "/"; }
};

}  // namespace velk
