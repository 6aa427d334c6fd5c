#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The primitives the install is built from. Paths are UTF-8 and resolve
// against the working directory. The policy that keeps the user's files
// safe is written once, above this interface; implementations stay thin.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Full path of the working directory.
    [[nodiscard]] virtual std::optional<std::string> currentDirectory() = 0;
    // Fails when the text names no existing folder, an empty text included.
    [[nodiscard]] virtual bool changeDirectory(const std::string& folder) = 0;

    // Result of an operation that creates a name which must not exist yet.
    enum class Exclusive { Done, NameTaken, Failed };

    // Renames a file (or a link, never what it points to) to a new name.
    // A directory is not a file and is never moved.
    [[nodiscard]] virtual Exclusive renameNoReplace(const std::string& from, const std::string& to) = 0;

    // Copies the source into a newly, exclusively created file, never through
    // a link, and flushes it to disk. On failure no partial file is left.
    [[nodiscard]] virtual Exclusive copyToNew(const std::string& source, const std::string& to) = 0;

    // Renames over the target in one atomic step, durably: the target is at
    // every instant either the old file or the complete new one. A link at the
    // target is replaced, not written through.
    [[nodiscard]] virtual bool replace(const std::string& from, const std::string& to) = 0;

    // Removes a file or a link.
    [[nodiscard]] virtual bool removeFile(const std::string& path) = 0;

    // Whether both paths name one existing file (same identity, not same text).
    [[nodiscard]] virtual bool sameFile(const std::string& a, const std::string& b) = 0;

    // Path separators of this file system; the first is the one to insert.
    virtual std::string_view separators() const = 0;
};

}  // namespace velk
