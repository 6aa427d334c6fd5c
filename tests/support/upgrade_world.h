#pragma once
#include <map>
#include <string>

#include "app/form1_events.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_forms.h"

namespace velk::testing {

// A start folder holding the new program and an installation holding the
// old one (or the files given), with the folder box naming the
// installation, all in memory and on one transcript.
struct UpgradeWorld {
    using Files = std::map<std::string, std::string>;

    static constexpr const char* kStart = "/start";
    static constexpr const char* kFolder = "/opt/velk";

    explicit UpgradeWorld(const Files& installed = {{"velk.exe", "old"}})
        : form(transcript, 9600, 7200), files(transcript, kStart) {
        files.addFile("/start/velk.exe", "new");
        files.addFolder(kFolder);
        for (const auto& [name, content] : installed) files.addFile(std::string(kFolder) + "/" + name, content);
        form.typeFolder("/opt/velk/");
    }

    // Crashed only when the file system was told to crash.
    enum class Ending { Returned, Ended, Crashed };

    Ending pressInstall() {
        try {
            Command1_Click(form, files);
            return Ending::Returned;
        } catch (const ProgramEnded&) {
            return Ending::Ended;
        } catch (const Crashed&) {
            return Ending::Crashed;
        }
    }

    Files installation() const { return files.filesIn(kFolder); }

    Transcript transcript;
    MemoryForms form;
    MemoryFileSystem files;
};

}  // namespace velk::testing
