#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

namespace velk {

// The primitives the install is built from. The policy that keeps the user's
// files safe is written once, above this interface; implementations stay
// thin. Texts are UTF-8; a name is one entry of a held folder (the start
// folder, or the folder of holdFolder), never a path. No operation acts
// through a link in either: a link in the held folder is only ever replaced
// by a rename onto its name, or left alone, and one in the start folder is
// never read.
class FileSystem {
public:
    // Holds the working directory as the start folder, the first time (or
    // keeps the folder of a new file held from the start): every later call
    // keeps that hold, wherever the working directory has gone and
    // whatever has become of the folder's path since. Shared, so that the
    // user may still rename it.
    virtual Result holdStartFolder() = 0;
    // Whether the start folder is still held and can still be entered, for
    // the new file to be read from it; fails when none is held.
    virtual Result startFolderHeld() = 0;

    // Opens the folder the text names (a relative text from the start
    // folder, however long the text), checks that it can be entered, and
    // holds it as the folder of every operation that takes a name, until the
    // next hold: each acts on that very folder through the hold, never
    // through its path again, so a folder renamed away or replaced by a link
    // meanwhile gets nothing written elsewhere. Fails, keeping the folder
    // held before, when the text names no existing folder, an empty text and
    // a device included. No working directory changes.
    virtual Result holdFolder(const std::string& folder) = 0;

    // Result of an operation that creates a name which must not exist yet.
    // (clang-format 14 takes the attribute for the name and glues the braces on.)
    // clang-format off
    enum class [[nodiscard]] Exclusive { Done, NameTaken, Failed };
    // clang-format on

    // Renames a regular file to a new name. A link or a folder is never moved.
    virtual Exclusive renameNoReplace(std::string_view from, std::string_view to) = 0;

    // Copies the new file into a newly, exclusively created entry and
    // flushes it to disk. The new file is the start folder's entry `source`,
    // or, where the program was given the new file itself at its start, that
    // very file, held since then. The source is read only when it
    // is a regular file and no link; anything else (a FIFO, a device) is
    // refused at once rather than blocked on, while a source that another
    // program holds for a moment is waited for a bounded time, as every
    // operation here waits (held_file_wait.h). The copy is whole
    // or it fails: exactly the size the opened source had, the written copy
    // that size, and the source still that size with the same modification
    // time at the end. The new file takes the permissions of the regular
    // file `like`, where there is one, and its owner where that may be set;
    // otherwise the system's defaults for a new file. Until the copy is
    // complete the system itself discards it if the process dies, where it
    // can; on failure no partial file is left.
    virtual Exclusive copyToNew(std::string_view source, std::string_view to, std::string_view like) = 0;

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

    // Whether the new file (`source`, as copyToNew takes it) and the held
    // folder's entry `name` are one and the same file, each entry taken
    // itself and no link followed: a link is never the file it points to. False also where
    // either entry cannot be looked at.
    virtual Result sameEntry(std::string_view source, std::string_view name) = 0;

protected:
    // Never deleted through this type: no destructor in each table of
    // functions (Setup.exe's size).
    ~FileSystem() = default;
};

}  // namespace velk
