#include "app/program_file_swap.h"

#include <string>

#include "platform/joined_text.h"

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;

// The install's own scratch names, with a few alternates for when one is held
// by something that cannot be cleared (a folder, a link, a file in use).
enum class Scratch { Copy, Aside };
constexpr int kNameAttempts = 3;

// A rank after the plain name's is written as one digit, from 2 on.
static_assert(kNameAttempts <= 9, "a scratch name's rank is one digit");

// The program's name and the kind's suffix, then for every rank but the
// first a dash and the rank's number: velk.exe.setup-new,
// velk.exe.setup-new-2, ... The suffix is chosen here, not at each call,
// where each would load both words of its text (Setup.exe's size).
std::string scratchName(Scratch kind, int rank) {
    const std::string_view suffix = kind == Scratch::Copy ? ".setup-new" : ".setup-old";
    const char number[] = {'-', static_cast<char>('1' + rank)};
    return joined({kProgramFile, suffix, std::string_view(number, rank > 0 ? sizeof number : 0)});
}

// Hands `take` each rank of the scratch names, the plain name first, until
// it answers anything but NameTaken: the first free one. That answer, or
// NameTaken when every rank was taken.
template <typename Take>
Exclusive firstFreeScratchName(Take take) {
    Exclusive answer = Exclusive::NameTaken;
    for (int rank = 0; rank < kNameAttempts && answer == Exclusive::NameTaken; ++rank) answer = take(rank);
    return answer;
}

}  // namespace

// Any rank may hold a leftover: all are cleared.
Result ProgramFileSwap::clearLeftovers() {
    constexpr std::string_view program = kProgramFile;  // its words as constants, not read from memory
    bool cleared = true;
    for (int rank = 0; rank < kNameAttempts; ++rank) {
        const std::string aside = scratchName(Scratch::Aside, rank);
        // A run killed between the two renames of a running program's
        // replacement left the old program only here.
        if (files_.renameNoReplace(aside, program) == Exclusive::NameTaken && !files_.removeFile(aside)) {
            static_cast<void>(files_.removeAtRestart(aside));  // the old program still runs
            cleared = false;
        }
        if (!files_.removeFile(scratchName(Scratch::Copy, rank))) cleared = false;
    }
    return cleared;
}

// The source is the program file of the start folder, the target the one of
// the held folder. The copy takes the old program's permissions and owner,
// so that an upgrade leaves velk.exe usable by whoever could use it before.
Result ProgramFileSwap::installNew() {
    constexpr std::string_view program = kProgramFile;
    if (files_.sameEntry(program, program)) return true;

    std::string copy;
    const Exclusive copied = firstFreeScratchName([&](int rank) {
        copy = scratchName(Scratch::Copy, rank);
        return files_.copyToNew(program, copy, program);
    });
    if (copied != Exclusive::Done) return false;
    if (!files_.replace(copy, program) && !replaceRunningProgram(copy, program)) {
        static_cast<void>(files_.removeFile(copy));  // a copy left behind, the next run clears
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
    const Exclusive moved = firstFreeScratchName([&](int rank) {
        aside = scratchName(Scratch::Aside, rank);
        return files_.renameNoReplace(program, aside);
    });
    if (moved != Exclusive::Done) return false;
    if (!files_.replace(copy, program)) {
        static_cast<void>(files_.renameNoReplace(aside, program));  // else the next run puts it back
        return false;
    }
    if (!files_.removeFile(aside)) static_cast<void>(files_.removeAtRestart(aside));
    return true;
}

}  // namespace velk
