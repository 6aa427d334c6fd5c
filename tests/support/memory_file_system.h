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
    void deleteFile(const std::string& path) { files_.erase(resolve(path)); }
    // Content of a file, or nothing when there is none.
    std::optional<std::string> file(const std::string& path) const;
    // Every file below a folder, as name -> content.
    std::map<std::string, std::string> filesIn(const std::string& folder) const;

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
    std::string resolve(const std::string& path) const;
    // A name in the folder; nothing held, or a name with a separator, names
    // no entry.
    static std::string entryOf(const std::string& folder, std::string_view name);
    std::string inHeld(std::string_view name) const { return entryOf(held_, name); }
    bool isFolder(const std::string& absolute) const;
    bool isFile(const std::string& absolute) const { return files_.count(absolute) != 0; }
    bool isRunning(const std::string& absolute) const { return running_.count(absolute) != 0; }
    bool parentIsFolder(const std::string& absolute) const;
    void move(const std::string& from, const std::string& to);
    template <typename Answer>
    Answer done(Answer answer);

    Transcript& transcript_;
    std::string cwd_;  // the process's, which no operation changes
    std::string start_;
    std::string held_;
    std::map<std::string, bool> folders_;  // absolute path -> exists
    std::map<std::string, std::string> files_;
    std::set<std::string> running_;
    std::set<std::string> removedAtRestart_;
    int crashAfter_ = 0;
    int operations_ = 0;
};

}  // namespace velk::testing
