#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/install_record.h"

namespace velk {

// The file system of one press, each call of it told in the install's
// record as it returns: the step, what came of it, the wait for a file
// held elsewhere that it took, and for a failure the system's own error.
// The answers pass through unchanged, so every route stays as it was.
class RecordedFileSystem final : public FileSystem {
public:
    RecordedFileSystem(FileSystem& files, InstallRecord* record) : files_(files), record_(record) {}

    Result holdStartFolder() override;
    Result changeDirectory(const std::string& folder) override;
    Result returnToStartFolder() override;
    Result holdFolder() override;
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override;
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override;
    Result replace(std::string_view from, std::string_view to) override;
    Result flushFolder() override;
    Result removeFile(std::string_view name) override;
    Result removeAtRestart(std::string_view name) override;
    Result sameEntry(std::string_view source, std::string_view name) override;
    std::string recordOf(Fact fact) const override { return files_.recordOf(fact); }
    unsigned waitedForHeldFiles() const override { return files_.waitedForHeldFiles(); }

private:
    // The line of a call that answered `answer` (Exclusive's order, Done
    // first); what `fact` tells is added where it worked.
    void told(std::initializer_list<std::string_view> step, Exclusive answer, Fact fact = Fact::LastError);
    Result told(std::initializer_list<std::string_view> step, Result answer, Fact fact = Fact::LastError);

    FileSystem& files_;
    InstallRecord* record_;
    unsigned waited_ = 0;
};

}  // namespace velk
