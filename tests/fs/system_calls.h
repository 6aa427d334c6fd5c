#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace velk::testing {

// This test program defines the system calls that the Linux file system
// makes, in place of the C library's, and each asks the faults in force
// whether to run. So a test takes one strategy's refusal for real (the error
// that a file system without the feature gives), ends a read early or
// changes the source between two chunks, all on a real disk.
enum class Call {
    OpenUnnamed,      // open or openat with O_TMPFILE; fd: the folder
    OpenNamed,        // open or openat of a name; fd: the folder it is in, AT_FDCWD for open
    Rename,           // renameat or rename, which replace; fd: the folder of the old name
    LinkDescriptor,   // linkat of a descriptor itself (AT_EMPTY_PATH); fd: that descriptor
    LinkProcEntry,    // linkat of a /proc/self/fd entry
    RenameNoReplace,  // renameat2 with RENAME_NOREPLACE
    HardLink,         // linkat of a name, or link
    Unlink,           // unlinkat of a file
    KernelCopy,       // copy_file_range; fd: the source
    Read,
    Write,
    FlushFile,    // fsync of anything but a folder
    FlushFolder,  // fsync of a folder
};

// What an intercepted call does.
struct Verdict {
    int error = 0;           // fails with this errno
    bool endOfFile = false;  // a read or a kernel copy comes back empty
    long claimed = -1;       // a kernel copy moves nothing, yet answers this count
};
inline constexpr Verdict kRun{};
inline constexpr Verdict kEndOfFile{0, true};
inline constexpr Verdict failWith(int error) {
    return Verdict{error, false};
}
inline constexpr Verdict claimToHaveMoved(long count) {
    return Verdict{0, false, count};
}

using Fault = std::function<Verdict(Call call, int fd)>;

// In force while it lives; calls made from inside the fault itself run as
// they are.
class InjectedFaults {
public:
    explicit InjectedFaults(Fault fault);
    ~InjectedFaults();
    InjectedFaults(const InjectedFaults&) = delete;
    InjectedFaults& operator=(const InjectedFaults&) = delete;
};

// The pauses that the file system took while the faults in force lived, in
// milliseconds and in order: nanosleep is taken too, and comes back at once
// then, so that a wait of seconds costs the test none.
const std::vector<long>& pausesTaken();

// Whether the descriptor is open on the file at the path (the path followed).
bool isFileAt(int fd, const std::string& path);

}  // namespace velk::testing
