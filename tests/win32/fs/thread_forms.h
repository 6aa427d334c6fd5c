#pragma once
#include <windows.h>

#include <string>
#include <utility>

#include "app/form1_events.h"
#include "tests/support/null_forms.h"

namespace velk::wintest {

// Just enough of a window for the Install handler. end() must not return
// and there are no exceptions to leave with, so the handler runs on a thread
// of its own that end() finishes; what that skips is freed with the process.
class ThreadForms final : public testing::NullForms {
public:
    explicit ThreadForms(std::string folderText) : NullForms(std::move(folderText)) {}

    Result setCaption(ControlId label, std::string_view text) override {
        if (label == ControlId::Label3) status_ = text;
        return true;
    }
    Result messageBox(std::string_view, std::string_view title) override {
        lastBoxTitle_ = title;
        return true;
    }
    [[noreturn]] void end(Outcome) override {
        ended_ = true;
        ExitThread(0);
    }

    // One press of Install; whether the handler came back or ended in time.
    bool pressInstall(FileSystem& files) {
        files_ = &files;
        HANDLE thread = CreateThread(nullptr, 0, &ThreadForms::click, this, 0, nullptr);
        if (!thread) return false;
        const bool finished = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
        CloseHandle(thread);
        return finished;
    }

    const std::string& lastBoxTitle() const { return lastBoxTitle_; }
    const std::string& status() const { return status_; }
    bool ended() const { return ended_; }

private:
    static DWORD WINAPI click(void* self) {
        auto* form = static_cast<ThreadForms*>(self);
        Command1_Click(*form, *form->files_);
        return 0;
    }

    FileSystem* files_ = nullptr;
    std::string lastBoxTitle_, status_;
    bool ended_ = false;
};

}  // namespace velk::wintest
