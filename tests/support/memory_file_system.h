#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "tests/support/transcript.h"

namespace velk::testing {

// Thrown right after the operation chosen by crashAfter(): the run stops
// there as a killed process would, with that operation's effect in place.
struct Crashed {};

// A little tree of folders and files in memory, with '/' as separator. Each
// operation is one atomic step, as the real ones are for what the install
// relies on: a copy is either absent or complete.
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

    // A program running from this file, as Windows treats it: the file can
    // be renamed, but not removed nor replaced, wherever it has moved to.
    void markRunning(const std::string& path);
    // The machine restarts: nothing runs any more, and what was handed to
    // removeAtRestart() is gone.
    void restart();
    // Operations from now on after which the run stops; 0: never.
    void crashAfter(int operations) {
        crashAfter_ = operations;
        operations_ = 0;
    }

    Maybe<std::string> currentDirectory() override;
    Result changeDirectory(const std::string& folder) override;
    Exclusive renameNoReplace(const std::string& from, const std::string& to) override;
    Exclusive copyToNew(const std::string& source, const std::string& to) override;
    Result replace(const std::string& from, const std::string& to) override;
    Result removeFile(const std::string& path) override;
    Result removeAtRestart(const std::string& path) override;
    bool sameEntry(const std::string& a, const std::string& b) override;
    std::string_view separators() const override { return "/"; }

private:
    std::string resolve(const std::string& path) const;
    bool isFolder(const std::string& absolute) const;
    bool isFile(const std::string& absolute) const { return files_.count(absolute) != 0; }
    bool isRunning(const std::string& absolute) const { return running_.count(absolute) != 0; }
    bool parentIsFolder(const std::string& absolute) const;
    void move(const std::string& from, const std::string& to);
    template <typename Answer>
    Answer done(Answer answer);

    Transcript& transcript_;
    std::string cwd_;
    std::map<std::string, bool> folders_;  // absolute path -> exists
    std::map<std::string, std::string> files_;
    std::set<std::string> running_;
    std::set<std::string> removedAtRestart_;
    int crashAfter_ = 0;
    int operations_ = 0;
};

}  // namespace velk::testing
