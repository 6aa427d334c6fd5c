#include "app/program_file_swap.h"

#include <string>

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;

// The install's own scratch names, with a few alternates for when one is held
// by something that cannot be cleared (a folder, a link, a file in use).
constexpr std::string_view kCopySuffix = ".setup-new";
constexpr std::string_view kAsideSuffix = ".setup-old";
constexpr int kNameAttempts = 3;

// The program's name, the suffix and, after the first attempt, '-' and the
// attempt's number: made at its whole length at once, as no string need grow.
std::string scratchName(std::string_view suffix, int attempt) {
    std::string name(kProgramFile.size() + suffix.size() + (attempt > 0 ? 2 : 0), '-');
    kProgramFile.copy(name.data(), kProgramFile.size());
    suffix.copy(name.data() + kProgramFile.size(), suffix.size());
    if (attempt > 0) name.back() = static_cast<char>('1' + attempt);
    return name;
}

}  // namespace

Result ProgramFileSwap::clearLeftovers() {
    const std::string program(kProgramFile);
    bool cleared = true;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string aside = scratchName(kAsideSuffix, attempt);
        // A run killed between the two renames of a running program's
        // replacement left the old program only here.
        if (files_.renameNoReplace(aside, program) == Exclusive::NameTaken && !files_.removeFile(aside)) {
            static_cast<void>(files_.removeAtRestart(aside));  // the old program still runs
            cleared = false;
        }
        if (!files_.removeFile(scratchName(kCopySuffix, attempt))) cleared = false;
    }
    return cleared;
}

// The source is the program file of the working directory, the target the
// one of the folder. The copy takes the old program's permissions and owner,
// so that an upgrade leaves velk.exe usable by whoever could use it before.
Result ProgramFileSwap::installNew() {
    const std::string program(kProgramFile);
    if (files_.sameEntry(program, program)) return true;

    std::string copy;
    Exclusive copied = Exclusive::NameTaken;
    for (int attempt = 0; attempt < kNameAttempts && copied == Exclusive::NameTaken; ++attempt) {
        copy = scratchName(kCopySuffix, attempt);
        copied = files_.copyToNew(program, copy, program);
    }
    if (copied != Exclusive::Done) return false;
    if (!files_.replace(copy, program) && !replaceRunningProgram(copy, program)) {
        static_cast<void>(files_.removeFile(copy));
        return false;
    }
    // Until the folder is flushed, a power loss may still bring the old
    // program back, or lose the name: not yet an installation.
    return files_.flushFolder();
}

// Windows will not let a running program's file be replaced, only renamed:
// it goes aside right before the copy takes its name, and is put back if
// that fails. Once it has stopped running it can go; a backup still in use
// goes at the next restart, or is cleared by the next run.
Result ProgramFileSwap::replaceRunningProgram(std::string_view copy, std::string_view program) {
    std::string aside;
    Exclusive moved = Exclusive::NameTaken;
    for (int attempt = 0; attempt < kNameAttempts && moved == Exclusive::NameTaken; ++attempt) {
        aside = scratchName(kAsideSuffix, attempt);
        moved = files_.renameNoReplace(program, aside);
    }
    if (moved != Exclusive::Done) return false;
    if (!files_.replace(copy, program)) {
        static_cast<void>(files_.renameNoReplace(aside, program));
        return false;
    }
    if (!files_.removeFile(aside)) static_cast<void>(files_.removeAtRestart(aside));
    return true;
}

}  // namespace velk
