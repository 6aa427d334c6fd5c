#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "app/form1_events.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_forms.h"

namespace velk::testing {

// A start folder holding the new program and an installation holding the
// old one, with the folder box naming the installation.
class UpgradeFixture : public ::testing::Test {
protected:
    static constexpr const char* kStart = "/start";
    static constexpr const char* kFolder = "/opt/velk";

    UpgradeFixture() : form(transcript, 9600, 7200), files(transcript, kStart) {
        files.addFile("/start/velk.exe", "new");
        files.addFolder(kFolder);
        files.addFile("/opt/velk/velk.exe", "old");
        form.typeFolder("/opt/velk/");
    }

    // Once per failed test, however many of its checks failed.
    void TearDown() override {
        if (HasFailure()) std::printf("Transcript of the failed test:\n%s", transcript.text().c_str());
    }

    enum class Ending { Returned, Ended };

    Ending pressInstall() {
        try {
            Command1_Click(form, files);
            return Ending::Returned;
        } catch (const ProgramEnded&) {
            return Ending::Ended;
        }
    }

    std::map<std::string, std::string> installation() const { return files.filesIn(kFolder); }

    Transcript transcript;
    MemoryForms form;
    MemoryFileSystem files;
};

}  // namespace velk::testing
