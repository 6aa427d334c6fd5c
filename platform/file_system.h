#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace velk {

// The primitives the install is built from. The policy that keeps the user's
// files safe is written once, above this interface; implementations stay
// thin. Paths are UTF-8 and resolve against the working directory; a name is
// one entry of the held folder (see holdFolder), never a path. No operation
// acts through a link in the held folder: a link there is only ever replaced
// by a rename onto its name, or left alone.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Full path of the working directory.
    virtual Maybe<std::string> currentDirectory() = 0;
    // Fails when the text names no existing folder, an empty text and a
    // device included.
    virtual Result changeDirectory(const std::string& folder) = 0;

    // Holds the working directory open as the folder of every operation that
    // takes a name, until the next hold: each acts on that very folder through
    // the hold, never through its path again, so a folder renamed away or
    // replaced by a link meanwhile gets nothing written elsewhere.
    virtual Result holdFolder() = 0;

    // Result of an operation that creates a name which must not exist yet.
    // (clang-format 14 takes the attribute for the name and glues the braces on.)
    // clang-format off
    enum class [[nodiscard]] Exclusive { Done, NameTaken, Failed };
    // clang-format on

    // Renames a regular file to a new name. A link or a folder is never moved.
    virtual Exclusive renameNoReplace(std::string_view from, std::string_view to) = 0;

    // Copies the source path, read like the file it names, into a newly,
    // exclusively created entry and flushes it to disk. The source is read
    // only when it is a regular file, and never waited for. The copy is whole
    // or it fails: exactly the size the opened source had, and the source
    // still that size with the same modification time at the end. The new
    // file takes the permissions of the regular file `like`, where there is
    // one, and its owner where that may be set; otherwise the system's
    // defaults for a new file. Until the copy is complete the system itself
    // discards it if the process dies, where it can; on failure no partial
    // file is left.
    virtual Exclusive copyToNew(const std::string& source, std::string_view to, std::string_view like) = 0;

    // Renames over the target in one atomic step: the target is at every
    // instant either the old file or the complete new one. A link at the
    // target is replaced, not written through; a folder there is refused.
    virtual Result replace(std::string_view from, std::string_view to) = 0;

    // Makes the renames so far durable.
    virtual Result flushFolder() = 0;

    // Removes a regular file. A link or a folder is refused and left alone.
    virtual Result removeFile(std::string_view name) = 0;

    // Has the system remove a regular file at the next restart; false where
    // the system offers no such thing or refuses.
    virtual Result removeAtRestart(std::string_view name) = 0;

    // Whether the source path and the entry are one and the same file, both
    // taken themselves and no link followed: a link is never the file it
    // points to.
    virtual Finding sameEntry(const std::string& source, std::string_view name) = 0;
};

}  // namespace velk
