#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace velk {

// The primitives the install is built from. Paths are UTF-8 and resolve
// against the working directory. The policy that keeps the user's files
// safe is written once, above this interface; implementations stay thin.
// No operation acts through a link: a link is only ever replaced by a
// rename onto its name, or left alone.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Full path of the working directory.
    virtual Maybe<std::string> currentDirectory() = 0;
    // Fails when the text names no existing folder, an empty text and a
    // device included.
    virtual Result changeDirectory(const std::string& folder) = 0;

    // Result of an operation that creates a name which must not exist yet.
    enum class [[nodiscard]] Exclusive { Done, NameTaken, Failed };

    // Renames a regular file to a new name. A link or a folder is never moved.
    virtual Exclusive renameNoReplace(const std::string& from, const std::string& to) = 0;

    // Copies the source into a newly, exclusively created file, never through
    // a link, and flushes it to disk. The source is read only when it is a
    // regular file, and never waited for. Until the copy is complete the
    // system itself discards the new file if the process dies, where it can;
    // on failure no partial file is left.
    virtual Exclusive copyToNew(const std::string& source, const std::string& to) = 0;

    // Renames over the target in one atomic step, durably: the target is at
    // every instant either the old file or the complete new one. A link at the
    // target is replaced, not written through; a folder there is refused.
    virtual Result replace(const std::string& from, const std::string& to) = 0;

    // Removes a regular file. A link or a folder is refused and left alone.
    virtual Result removeFile(const std::string& path) = 0;

    // Has the system remove a regular file at the next restart; false where
    // the system offers no such thing or refuses.
    virtual Result removeAtRestart(const std::string& path) = 0;

    // Whether both names are one and the same directory entry's file, the
    // names themselves taken and no link followed: a link is never the
    // file it points to.
    [[nodiscard]] virtual bool sameEntry(const std::string& a, const std::string& b) = 0;

    // Path separators of this file system; the first is the one to insert.
    virtual std::string_view separators() const = 0;
};

}  // namespace velk
