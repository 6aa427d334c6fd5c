#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace velk::testing {

// A real temporary folder, removed with everything in it afterwards, and
// the working directory put back.
class TempTree {
public:
    TempTree() {
        char pattern[] = "/tmp/velk-fs-XXXXXX";
        root_ = mkdtemp(pattern);
        chmod(root_.c_str(), 0755);  // readable by the unprivileged user of some tests
        char cwd[4096];
        previous_ = getcwd(cwd, sizeof cwd);
    }
    ~TempTree() {
        if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
        run("chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'");
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void folder(const std::string& relative) const { run("mkdir -p '" + path(relative) + "'"); }
    void file(const std::string& relative, const std::string& content) const {
        std::ofstream(path(relative), std::ios::binary) << content;
    }

private:
    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
    }

    std::string root_;
    std::string previous_;
};

inline std::optional<std::string> contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace velk::testing
