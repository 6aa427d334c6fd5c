#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk::testing {

// A real temporary folder, removed with everything in it afterwards, and
// the working directory put back.
class TempTree {
public:
    TempTree() {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) fail("getcwd");
        previous_ = cwd;
        char pattern[] = "/tmp/velk-fs-XXXXXX";
        if (!mkdtemp(pattern)) fail("mkdtemp");
        root_ = pattern;
        // Readable by the unprivileged user of some tests.
        if (chmod(root_.c_str(), 0755) != 0) fail("chmod " + root_);
        struct stat made {};
        if (lstat(root_.c_str(), &made) != 0) fail("lstat " + root_);
        device_ = made.st_dev;
    }
    ~TempTree() {
        if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
        if (!removeAll(root_)) ADD_FAILURE() << "cannot remove all of " << root_ << ": " << std::strerror(errno);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // The folder and any of its parents that are missing.
    void folder(const std::string& relative) const {
        for (std::size_t end = 0; end != std::string::npos;) {
            end = relative.find('/', end + 1);
            const std::string made = path(relative.substr(0, end));
            if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
                ADD_FAILURE() << "mkdir " << made << ": " << std::strerror(errno);
        }
    }
    void file(const std::string& relative, const std::string& content) const {
        std::ofstream(path(relative), std::ios::binary) << content;
    }

private:
    // Thrown from the constructor, which GoogleTest reports as the test's failure.
    [[noreturn]] static void fail(const std::string& what) {
        throw std::runtime_error("TempTree: " + what + ": " + std::strerror(errno));
    }

    bool removeAll(const std::string& path) const { return removeAt(AT_FDCWD, path.c_str()); }

    // Relative to the open parent, as a test's tree can be deeper than a path
    // may be long; without following a link, and staying on the tree's own
    // file system: something mounted inside that was not unmounted is left.
    bool removeAt(int parent, const char* name) const {
        struct stat entry {};
        if (fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
        if (entry.st_dev != device_) return false;
        if (!S_ISDIR(entry.st_mode)) return unlinkat(parent, name, 0) == 0;
        // Tests leave folders read-only: they must be listed and emptied.
        if (fchmodat(parent, name, entry.st_mode | S_IRWXU, 0) != 0) return false;
        const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) return false;
        DIR* listing = fdopendir(folder);
        if (!listing) {
            close(folder);
            return false;
        }
        std::vector<std::string> names;
        while (const dirent* each = readdir(listing))
            if (std::strcmp(each->d_name, ".") != 0 && std::strcmp(each->d_name, "..") != 0)
                names.emplace_back(each->d_name);
        bool removed = true;
        for (const std::string& each : names) removed = removeAt(dirfd(listing), each.c_str()) && removed;
        closedir(listing);
        return removed && unlinkat(parent, name, AT_REMOVEDIR) == 0;
    }

    std::string root_;
    std::string previous_;
    dev_t device_ = 0;
};

inline std::optional<std::string> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace velk::testing
