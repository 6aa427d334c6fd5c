/*
 * Runs the install's button handler on real folders in a temporary tree, with the Linux file
 * system but a form held in memory. The fixture lays out both folders, types the target and enters
 * the start folder; a test then presses install and inspects the disk with the helpers.
 */
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "app/form1_events.h"
#include "platform/linux/linux_file_system.h"
#include "tests/fs/temp_tree.h"
#include "tests/support/memory_forms.h"

namespace velk::testing {

// A folder that cannot be opened gives an empty set, just as an empty folder does.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

inline bool isLink(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

inline ino_t inodeOf(const std::string& path) {
    struct stat status {};
    // Follows links, unlike isLink; 0 stands for a path that cannot be read.
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

inline std::string workingDirectory() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "?";
}

// The whole install against real folders: a start folder beside the new
// program and an installation holding the old one.
class DiskInstallTest : public ::testing::Test {
protected:
    DiskInstallTest() : form(transcript, 9600, 7200) {
        tree.folder("start");
        tree.file("start/velk.exe", "new program");
        tree.folder("Velk");
        tree.file("Velk/velk.exe", "old program");
        form.typeFolder(tree.path("Velk/"));
        EXPECT_EQ(chdir(tree.path("start").c_str()), 0);
    }

    // The last message box shown, or "" when the run returned without one.
    std::string pressInstall() { return pressInstallThrough(files); }
    std::string pressInstallThrough(FileSystem& through) {
        try {
            Command1_Click(form, through);
        } catch (const ProgramEnded&) {
        }
        // Only the title part is returned: a line starting with box [Setup] gives "box [Setup]",
        // without the message.
        for (auto line = transcript.lines().rbegin(); line != transcript.lines().rend(); ++line)
            if (line->rfind("box ", 0) == 0) return line->substr(0, line->find(']') + 1);
        return "";
    }

    // Destroyed in reverse order: the tree outlasts the file system working in it, and the
    // transcript outlasts the form built on it.
    TempTree tree;
    Transcript transcript;
    MemoryForms form;
    LinuxFileSystem files;
};

}  // namespace velk::testing
