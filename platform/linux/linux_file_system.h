#pragma once
#include "platform/file_system.h"
#include "platform/held_file_wait.h"

namespace velk {

// Needs Linux: O_TMPFILE, renameat2 and copy_file_range are its own.
// The start folder and the held folder are descriptors; every operation on a
// name goes through one of them with the *at calls, and a folder text is
// walked one name at a time, so no limit on a whole path's length applies.
class LinuxFileSystem final : public FileSystem {
public:
    LinuxFileSystem() = default;
    ~LinuxFileSystem() override;
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    Result holdStartFolder() override;
    Result changeDirectory(const std::string& folder) override;
    Result returnToStartFolder() override;
    Result holdFolder() override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view) override { return false; }
    Result sameEntry(std::string_view source, std::string_view name) override;

    // How long this install has paused for files held elsewhere, in
    // milliseconds.
    unsigned waitedForHeldFiles() const { return wait_.spent(); }

private:
    int start_ = -1;
    int folder_ = -1;
    HeldFileWait wait_;
};

}  // namespace velk
