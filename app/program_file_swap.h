#pragma once
#include <string_view>

#include "platform/file_system.h"

namespace velk {

inline constexpr std::string_view kProgramFile = "velk.exe";

// Replaces the program file in the held folder so that the folder holds a
// whole one at every instant, a killed run included: velk.exe keeps its name
// until the complete, flushed new file takes it in one atomic rename. The
// only names made besides velk.exe are the install's own scratch names,
// which a later run clears; no other name is ever overwritten or removed.
class ProgramFileSwap {
public:
    explicit ProgramFileSwap(FileSystem& files) : files_(files) {}

    // Clears what an earlier, killed run left: a scratch copy is removed, and
    // a moved-aside old program goes back to velk.exe when that name is free
    // (or is removed when velk.exe is there). False when any of it failed, a
    // name that held nothing included, as a delete of a missing file fails.
    Result clearLeftovers();

    // The start folder's velk.exe into the held folder. Leaves the folder
    // alone when its velk.exe entry is the very entry to be installed (the
    // folder is the start folder).
    Result installNew();

private:
    Result replaceRunningProgram(std::string_view copy, std::string_view program);

    FileSystem& files_;
};

}  // namespace velk
