#include "app/program_file_swap.h"

#include "app/path_join.h"

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;

// Names already taken (a backup left by an earlier run whose old program was
// still running, a temporary file left by a killed run) are skipped, not reused.
constexpr int kNameAttempts = 100;

std::string numbered(std::string_view suffix, int attempt) {
    std::string name(kProgramFile);
    name += suffix;
    if (attempt > 0) name += "-" + std::to_string(attempt + 1);
    return name;
}

}  // namespace

std::string ProgramFileSwap::inFolder(const std::string& folder, std::string_view name) const {
    return joinPath(folder, name, files_.separators());
}

bool ProgramFileSwap::moveOldAside(const std::string& startDir) {
    const std::optional<std::string> folder = files_.currentDirectory();
    if (!folder) return false;
    const std::string program(kProgramFile);
    if (files_.sameFile(inFolder(startDir, kProgramFile), program)) return true;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string backup = numbered(".old", attempt);
        switch (files_.renameNoReplace(program, backup)) {
            case Exclusive::Done:
                oldPath_ = inFolder(*folder, kProgramFile);
                backupPath_ = inFolder(*folder, backup);
                return true;
            case Exclusive::NameTaken: continue;
            case Exclusive::Failed: return false;
        }
    }
    return false;
}

bool ProgramFileSwap::installNew(const std::string& folder) {
    const std::string source(kProgramFile);
    const std::string target = inFolder(folder, kProgramFile);
    if (files_.sameFile(source, target)) return true;  // the folder already holds this very file

    std::string temporary;
    Exclusive copied = Exclusive::NameTaken;
    for (int attempt = 0; attempt < kNameAttempts && copied == Exclusive::NameTaken; ++attempt) {
        temporary = inFolder(folder, numbered(".new", attempt));
        copied = files_.copyToNew(source, temporary);
    }
    if (copied != Exclusive::Done) return false;
    if (!files_.replace(temporary, target)) {
        static_cast<void>(files_.removeFile(temporary));
        return false;
    }
    // A running old program can be renamed but not deleted; its backup may stay.
    if (!backupPath_.empty()) static_cast<void>(files_.removeFile(backupPath_));
    backupPath_.clear();
    return true;
}

void ProgramFileSwap::putOldBack() {
    if (backupPath_.empty()) return;
    if (files_.renameNoReplace(backupPath_, oldPath_) == Exclusive::Done) backupPath_.clear();
}

}  // namespace velk
