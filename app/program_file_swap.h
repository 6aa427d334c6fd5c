#pragma once
#include <string>

#include "platform/file_system.h"

namespace velk {

inline constexpr std::string_view kProgramFile = "velk.exe";

// Replaces the program file in the target folder so that the folder never
// lacks a whole one: the old file is moved aside rather than deleted, and the
// new one arrives complete under a temporary name before it takes the real
// name in one atomic rename. Until the new file is in place, the old one can
// be put back.
class ProgramFileSwap {
public:
    explicit ProgramFileSwap(FileSystem& files) : files_(files) {}

    // With the target folder as working directory. Leaves the file alone when
    // it is the very file to be installed (the folder is the starting one).
    [[nodiscard]] bool moveOldAside(const std::string& startDir);

    // From the starting directory: copies the new file into the folder.
    [[nodiscard]] bool installNew(const std::string& folder);

    // After a failure, from any working directory.
    void putOldBack();

private:
    std::string inFolder(const std::string& folder, std::string_view name) const;

    FileSystem& files_;
    std::string oldPath_;     // full path of velk.exe in the folder, once known
    std::string backupPath_;  // full path of the moved-aside file while it is aside
};

}  // namespace velk
