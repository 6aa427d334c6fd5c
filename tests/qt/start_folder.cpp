/*
 * Gives a test its own folder tree in the system's temporary directory and deletes it when the
 * object goes away. The constructor makes the root first and then the start and installation
 * folders, so tests can write into both at once. Reading a file and taking a snapshot of the tree
 * let them compare the disk before and after a run.
 */
#include "tests/qt/start_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velk::qt_testing {

namespace fs = std::filesystem;

StartFolder::StartFolder() {
    std::string pattern = (fs::temp_directory_path() / "velk-qt-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directory(start());
    fs::create_directory(installation());
}

StartFolder::~StartFolder() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void StartFolder::write(const std::string& path, const std::string& content) const {
    std::ofstream(path, std::ios::binary) << content;
}

std::optional<std::string> StartFolder::read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::map<std::string, std::string> StartFolder::snapshot() const {
    std::map<std::string, std::string> files;
    // Folders are listed too, so one that is added or removed also changes the snapshot.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_))
        files[entry.path().string()] = entry.is_regular_file() ? read(entry.path().string()).value_or("") : "<dir>";
    return files;
}

}  // namespace velk::qt_testing
