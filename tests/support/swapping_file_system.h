#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace velk::testing {

// A real file system with something done to the tree before its n-th call
// (0: never), and the calls counted, so that a test can first count the
// calls of a whole run and then strike before each of them in turn.
class SwappingFileSystem : public FileSystem {
public:
    SwappingFileSystem(FileSystem& real, int swapBefore, std::function<void()> swap)
        : real_(real), swapBefore_(swapBefore), swap_(std::move(swap)) {}
    virtual ~SwappingFileSystem() = default;

    int calls() const { return calls_; }

    Result holdStartFolder() override { return step(), real_.holdStartFolder(); }
    Result startFolderHeld() override { return step(), real_.startFolderHeld(); }
    Result holdFolder(const std::string& folder) override { return step(), real_.holdFolder(folder); }
    Exclusive renameNoReplace(std::string_view from, std::string_view to) override {
        return step(), real_.renameNoReplace(from, to);
    }
    Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) override {
        return step(), real_.copyToNew(source, to, like);
    }
    Result replace(std::string_view from, std::string_view to) override { return step(), real_.replace(from, to); }
    Result flushFolder() override { return step(), real_.flushFolder(); }
    Result removeFile(std::string_view name) override { return step(), real_.removeFile(name); }
    Result removeAtRestart(std::string_view name) override { return step(), real_.removeAtRestart(name); }
    Result sameEntry(std::string_view source, std::string_view name) override {
        return step(), real_.sameEntry(source, name);
    }

private:
    void step() {
        if (++calls_ == swapBefore_) swap_();
    }

    FileSystem& real_;
    int swapBefore_;
    std::function<void()> swap_;
    int calls_ = 0;
};

}  // namespace velk::testing
