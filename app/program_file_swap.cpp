#include "app/program_file_swap.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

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
// velk.exe.setup-new-2, ... Made in room for the longest, so that no
// string is allocated, moved or freed for it (Setup.exe's size), and the
// suffix chosen here, not at each call.
class ScratchName {
public:
    ScratchName() = default;
    ScratchName(Scratch kind, int rank) {
        char* end = std::copy_n(kProgramFile.data(), kProgramFile.size(), text_);
        end = std::copy_n(kind == Scratch::Copy ? kCopySuffix : kAsideSuffix, kSuffixLength, end);
        if (rank > 0) {
            *end++ = '-';
            *end++ = static_cast<char>('1' + rank);
        }
        size_ = static_cast<std::size_t>(end - text_);
    }
    operator std::string_view() const { return {text_, size_}; }  // NOLINT: it stands for its text

private:
    static constexpr char kCopySuffix[] = ".setup-new";
    static constexpr char kAsideSuffix[] = ".setup-old";
    static constexpr std::size_t kSuffixLength = sizeof kCopySuffix - 1;
    static_assert(sizeof kAsideSuffix == sizeof kCopySuffix, "both suffixes fill the same room");
    char text_[kProgramFile.size() + kSuffixLength + 2];
    std::size_t size_ = 0;
};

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
        const ScratchName aside(Scratch::Aside, rank);
        // A run killed between the two renames of a running program's
        // replacement left the old program only here.
        if (files_.renameNoReplace(aside, program) == Exclusive::NameTaken && !files_.removeFile(aside)) {
            static_cast<void>(files_.removeAtRestart(aside));  // the old program still runs
            cleared = false;
        }
        if (!files_.removeFile(ScratchName(Scratch::Copy, rank))) cleared = false;
    }
    return cleared;
}

// The source is the program file of the start folder, the target the one of
// the held folder. The copy takes the old program's permissions and owner,
// so that an upgrade leaves velk.exe usable by whoever could use it before.
Result ProgramFileSwap::installNew() {
    constexpr std::string_view program = kProgramFile;
    if (files_.sameEntry(program, program)) return true;

    ScratchName copy;
    const Exclusive copied = firstFreeScratchName([&](int rank) {
        copy = ScratchName(Scratch::Copy, rank);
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
    ScratchName aside;
    const Exclusive moved = firstFreeScratchName([&](int rank) {
        aside = ScratchName(Scratch::Aside, rank);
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
