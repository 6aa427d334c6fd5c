/*
 * Stands between the program and the kernel for the file calls it defines under the C library's
 * own names. A file call is sorted into a Call kind and put to verdictFor, which asks the one
 * fault held for the whole process; a refusal sets errno and returns without reaching the kernel,
 * anything else goes on through syscall(). Going through syscall() matters, since calling the same
 * name again would come back here. With no fault set, calls simply run.
 */
#include "tests/fs/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velk::testing {
namespace {

// Built on first use, so a call made while other globals are still being constructed finds an
// empty fault and runs.
Fault& current() {
    static Fault fault;
    return fault;
}

thread_local bool insideFault = false;

std::vector<long>& pauses() {
    static std::vector<long> taken;
    return taken;
}

// A fault may open and read files itself, as one that calls contentOf does; without the flag those
// calls would ask the fault again without end. The flag is per thread, so calls from other threads
// are still asked about.
Verdict verdictFor(Call call, int fd) {
    if (!current() || insideFault) return kRun;
    insideFault = true;
    const Verdict verdict = current()(call, fd);
    insideFault = false;
    return verdict;
}

// syscall() answers in the C library's form already: -1 and errno.
long answer(long result) {
    return result;
}

long refuse(int error) {
    errno = error;
    return -1;
}

bool isFolder(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared. A mere non-zero test
// would take a plain folder open for one with a mode and read an argument that was not passed.
bool needsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

long openIn(int folder, const char* path, int flags, mode_t mode) {
    const Verdict verdict = verdictFor((flags & O_TMPFILE) == O_TMPFILE ? Call::OpenUnnamed : Call::OpenNamed, folder);
    if (verdict.error != 0) return refuse(verdict.error);
    return answer(syscall(SYS_openat, folder, path, flags, mode));
}

}  // namespace

// The pauses are cleared here and not in the destructor, so they can still be read after the
// faults are gone. The destructor empties the fault and brings back no earlier one, so two sets
// must not overlap.
InjectedFaults::InjectedFaults(Fault fault) {
    current() = std::move(fault);
    pauses().clear();
}
InjectedFaults::~InjectedFaults() {
    current() = nullptr;
}

const std::vector<long>& pausesTaken() {
    return pauses();
}

// Inode numbers are unique only within one file system, hence the device as well. Another hard
// link to the same file matches too.
bool isFileAt(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace velk::testing

using velk::testing::Call;
using velk::testing::verdictFor;

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (velk::testing::needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    return static_cast<int>(velk::testing::openIn(AT_FDCWD, path, flags, mode));
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (velk::testing::needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    return static_cast<int>(velk::testing::openIn(folder, path, flags, mode));
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    // The prefix is 14 characters long, so "/proc/self/fd/7" is a LinkProcEntry, while "old" is a
    // HardLink.
    const Call call = (flags & AT_EMPTY_PATH) != 0 && from[0] == '\0' ? Call::LinkDescriptor
                      : std::strncmp(from, "/proc/self/fd/", 14) == 0 ? Call::LinkProcEntry
                                                                      : Call::HardLink;
    const velk::testing::Verdict verdict = verdictFor(call, fromFolder);
    if (verdict.error != 0) return static_cast<int>(velk::testing::refuse(verdict.error));
    return static_cast<int>(velk::testing::answer(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags)));
}

// Goes through linkat above, so the fault is asked once, not twice.
int link(const char* from, const char* to) noexcept {
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
    // Without RENAME_NOREPLACE no fault is asked.
    if ((flags & RENAME_NOREPLACE) != 0) {
        const velk::testing::Verdict verdict = verdictFor(Call::RenameNoReplace, fromFolder);
        if (verdict.error != 0) return static_cast<int>(velk::testing::refuse(verdict.error));
    }
    return static_cast<int>(velk::testing::answer(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags)));
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    const velk::testing::Verdict verdict = verdictFor(Call::Rename, fromFolder);
    if (verdict.error != 0) return static_cast<int>(velk::testing::refuse(verdict.error));
    return static_cast<int>(velk::testing::answer(syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0)));
}

int rename(const char* from, const char* to) noexcept {
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

// The flags are not looked at, so removing a folder with AT_REMOVEDIR asks for Unlink too.
int unlinkat(int folder, const char* name, int flags) noexcept {
    const velk::testing::Verdict verdict = verdictFor(Call::Unlink, folder);
    if (verdict.error != 0) return static_cast<int>(velk::testing::refuse(verdict.error));
    return static_cast<int>(velk::testing::answer(syscall(SYS_unlinkat, folder, name, flags)));
}

ssize_t copy_file_range(int from, loff_t* fromOffset, int to, loff_t* toOffset, size_t size, unsigned flags) {
    const velk::testing::Verdict verdict = verdictFor(Call::KernelCopy, from);
    // The order decides: end of file wins over a claimed count, and that over an error. kRun
    // claims -1 and so falls through to the kernel.
    if (verdict.endOfFile) return 0;
    if (verdict.claimed >= 0) return verdict.claimed;
    if (verdict.error != 0) return velk::testing::refuse(verdict.error);
    return velk::testing::answer(syscall(SYS_copy_file_range, from, fromOffset, to, toOffset, size, flags));
}

ssize_t read(int fd, void* buffer, size_t size) {
    const velk::testing::Verdict verdict = verdictFor(Call::Read, fd);
    if (verdict.endOfFile) return 0;
    if (verdict.error != 0) return velk::testing::refuse(verdict.error);
    return velk::testing::answer(syscall(SYS_read, fd, buffer, size));
}

ssize_t write(int fd, const void* buffer, size_t size) {
    const velk::testing::Verdict verdict = verdictFor(Call::Write, fd);
    if (verdict.error != 0) return velk::testing::refuse(verdict.error);
    return velk::testing::answer(syscall(SYS_write, fd, buffer, size));
}

int nanosleep(const struct timespec* time, struct timespec* left) {
    if (!velk::testing::current()) return static_cast<int>(velk::testing::answer(syscall(SYS_nanosleep, time, left)));
    // 1 s and 500000000 ns is kept as 1500; anything under a millisecond is dropped.
    velk::testing::pauses().push_back(time->tv_sec * 1000 + time->tv_nsec / 1000000);
    return 0;
}

int fsync(int fd) {
    // A descriptor that fstat refuses counts as FlushFile.
    const velk::testing::Verdict verdict = verdictFor(velk::testing::isFolder(fd) ? Call::FlushFolder : Call::FlushFile,
                                                      fd);
    if (verdict.error != 0) return static_cast<int>(velk::testing::refuse(verdict.error));
    return static_cast<int>(velk::testing::answer(syscall(SYS_fsync, fd)));
}

}  // extern "C"
