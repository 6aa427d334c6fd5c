#pragma once
#include <map>
#include <optional>
#include <string>

namespace velk::qt_testing {

// A fresh folder tree for one test: the folder the program starts in, and an
// installation folder beside it. Removed with everything in it afterwards.
class StartFolder {
public:
    StartFolder();
    ~StartFolder();
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    std::string start() const { return root_ + "/start"; }
    std::string installation() const { return root_ + "/velk"; }
    std::string root() const { return root_; }

    void write(const std::string& path, const std::string& content) const;
    std::optional<std::string> read(const std::string& path) const;
    // Every file under the root with its content, by path.
    std::map<std::string, std::string> snapshot() const;

private:
    std::string root_;
};

}  // namespace velk::qt_testing
