#include "app/program_file_swap.h"

#include "app/path_join.h"

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;

// The install's own scratch names, with a few alternates for when one is held
// by something that cannot be cleared (a folder, a link, a file in use).
constexpr std::string_view kCopySuffix = ".setup-new";
constexpr std::string_view kAsideSuffix = ".setup-old";
constexpr int kNameAttempts = 3;

std::string scratchName(std::string_view suffix, int attempt) {
    std::string name(kProgramFile);
    name += suffix;
    if (attempt > 0) {
        name += '-';
        name += static_cast<char>('1' + attempt);
    }
    return name;
}

}  // namespace

std::string ProgramFileSwap::inFolder(std::string_view name) const {
    return joinPath(folder_, name, files_.separators());
}

Result ProgramFileSwap::clearLeftovers() {
    const std::string program = inFolder(kProgramFile);
    bool cleared = true;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string aside = inFolder(scratchName(kAsideSuffix, attempt));
        // A run killed between the two renames of a running program's
        // replacement left the old program only here.
        if (files_.renameNoReplace(aside, program) == Exclusive::NameTaken && !files_.removeFile(aside)) {
            static_cast<void>(files_.removeAtRestart(aside));  // the old program still runs
            cleared = false;
        }
        if (!files_.removeFile(inFolder(scratchName(kCopySuffix, attempt)))) cleared = false;
    }
    return cleared;
}

Result ProgramFileSwap::installNew() {
    const std::string source(kProgramFile);
    const std::string target = inFolder(kProgramFile);
    if (files_.sameEntry(source, target)) return true;

    std::string copy;
    Exclusive copied = Exclusive::NameTaken;
    for (int attempt = 0; attempt < kNameAttempts && copied == Exclusive::NameTaken; ++attempt) {
        copy = inFolder(scratchName(kCopySuffix, attempt));
        copied = files_.copyToNew(source, copy);
    }
    if (copied != Exclusive::Done) return false;
    if (files_.replace(copy, target) || replaceRunningProgram(copy, target)) return true;
    static_cast<void>(files_.removeFile(copy));
    return false;
}

// Windows will not let a running program's file be replaced, only renamed:
// it goes aside right before the copy takes its name, and is put back if
// that fails. Once it has stopped running it can go; a backup still in use
// goes at the next restart, or is cleared by the next run.
Result ProgramFileSwap::replaceRunningProgram(const std::string& copy, const std::string& target) {
    std::string aside;
    Exclusive moved = Exclusive::NameTaken;
    for (int attempt = 0; attempt < kNameAttempts && moved == Exclusive::NameTaken; ++attempt) {
        aside = inFolder(scratchName(kAsideSuffix, attempt));
        moved = files_.renameNoReplace(target, aside);
    }
    if (moved != Exclusive::Done) return false;
    if (!files_.replace(copy, target)) {
        static_cast<void>(files_.renameNoReplace(aside, target));
        return false;
    }
    if (!files_.removeFile(aside)) static_cast<void>(files_.removeAtRestart(aside));
    return true;
}

}  // namespace velk
