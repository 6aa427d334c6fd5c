#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/install_record.h"
#include "platform/linux/linux_file_system.h"

namespace velk {

// The Linux file system with each of its calls told in the install's record
// as it returns: the step, what came of it, the wait for a file held
// elsewhere that it took, for a failure errno and its text, and the folders
// and the new file that the steps found. The answers pass through
// unchanged, so every route stays as it was. Setup.exe has no room for such
// a record of each step: there the record tells the system's error with the
// route.
class RecordedFileSystem final : public FileSystem {
public:
    RecordedFileSystem(LinuxFileSystem& files, InstallRecord& record) : files_(files), record_(record) {}

    Result holdStartFolder() override;
    Result startFolderHeld() override;
    Result holdFolder(const std::string& folder) override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view name) override;
    Result sameEntry(std::string_view source, std::string_view name) override;

private:
    // errno as the call left it, from a clean start: a refusal of the file
    // system's own sets none, and so tells none that an earlier call left.
    template <class Call>
    auto called(Call call) {
        errno = 0;
        return call();
    }
    // The line of a call that answered `answer`, `found` after a success.
    void told(std::initializer_list<std::string_view> step, Exclusive answer, const std::string& found = {});
    Result told(std::initializer_list<std::string_view> step, Result answer, const std::string& found = {});

    LinuxFileSystem& files_;
    InstallRecord& record_;
    unsigned waited_ = 0;
};

}  // namespace velk
