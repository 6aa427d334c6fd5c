#pragma once
#include <ctime>
#include <string>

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
    ~LinuxFileSystem();
    LinuxFileSystem(const LinuxFileSystem&) = delete;
    LinuxFileSystem& operator=(const LinuxFileSystem&) = delete;

    // What became of the new file named at the program's start.
    enum class NewFile {
        Taken,
        FolderUnopenable,  // a name on the way to it is missing, no folder, or not to be entered
        Missing,
        Link,
        Folder,
        NotRegular,  // a FIFO, a device, a socket
        Unopenable,
        OthersFile,  // of another user, in a folder that others may add files to
        SecondName,  // a hard link that its folder's owner did not make
    };
    struct NewFileHold {
        NewFile answer;
        int error;  // the system's error, where one said why
    };

    // The new file itself, named at the program's start by its folder (a text
    // followed one name at a time from the working directory, as a typed
    // folder is) and its name there, taken as it is: never through a link,
    // a regular file only, judged as a copy's source is. Its folder becomes
    // the start folder and the working directory, and the file stays open:
    // every copy reads that very file, whatever takes its name meanwhile.
    NewFileHold holdNewFile(const std::string& folder, const std::string& name);

    Result holdStartFolder() override;
    Result startFolderHeld() override;
    Result holdFolder(const std::string& folder) override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view) override { return false; }
    Result sameEntry(std::string_view source, std::string_view name) override;

    // For the install's record: how long this install has paused for files
    // held elsewhere, in milliseconds;
    unsigned waitedForHeldFiles() const { return wait_.spent(); }

    // the paths of the start folder and of the held folder as the system
    // gives them, and the size and the time of the source as the last copy
    // opened it; empty where there is none.
    std::string startFolderPath() const;
    std::string heldFolderPath() const;
    std::string copiedSource() const;

private:
    int start_ = -1;
    int folder_ = -1;
    int newFile_ = -1;  // the file named at the start, where one was
    HeldFileWait wait_;
    // The size and the time of the source as the last copy opened it.
    long long copiedSize_ = -1;
    timespec copiedTime_{};
};

}  // namespace velk
