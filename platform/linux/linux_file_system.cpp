#include "platform/linux/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/linux/file_copy.h"

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;
using NewFile = LinuxFileSystem::NewFile;

// Closes the descriptor when the scope ends, on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    Descriptor& operator=(Descriptor&& other) noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
        return *this;
    }

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, reporting whether the close worked (writes may fail here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// One entry of the held folder: a plain name, never a path that could lead
// out of it. Nothing held, nothing named.
bool isEntryName(int folder, const std::string& name) {
    return folder >= 0 && !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool entryIs(int folder, const std::string& name, mode_t type) {
    struct stat status {};
    return isEntryName(folder, name) && fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           (status.st_mode & S_IFMT) == type;
}

// What the source was when opened; the copy is good only if it still is.
bool sameState(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino && before.st_size == after.st_size &&
           before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// What a file system answers for metadata it does not keep (vfat keeps no
// owner, FUSE file systems may have no call for it), or a process for an
// owner it may not give away: the copy goes on with what it has.
bool notHere(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// The old program's permission bits, and its owner and group where this
// process may give them: root may, others only their own uid and their
// groups. Set-id bits are not carried over to content they were not set on.
bool takeMetadata(int copy, const struct stat& like) {
    if (fchown(copy, like.st_uid, like.st_gid) != 0) {
        if (!notHere(errno)) return false;
        if (fchown(copy, static_cast<uid_t>(-1), like.st_gid) != 0 && !notHere(errno)) return false;
    }
    return fchmod(copy, like.st_mode & 0777) == 0 || notHere(errno);
}

struct Source {
    int fd;
    struct stat opened;
    const struct stat* like;  // the old program, or nothing
};

// The whole source, flushed, or nothing that counts: the source must still be
// the file that was opened, with the size and time it had then.
// A file system that miscounts what it copied (a network or FUSE one may)
// shows it in the copy's own size, which is checked once the copy is on disk.
bool copyAndFlush(const Source& source, int to) {
    struct stat now {};
    struct stat written {};
    return lseek(source.fd, 0, SEEK_SET) == 0 &&
           copyContents(source.fd, to, static_cast<std::uint64_t>(source.opened.st_size)) &&
           fstat(source.fd, &now) == 0 && sameState(source.opened, now) &&
           (source.like == nullptr || takeMetadata(to, *source.like)) && fsync(to) == 0 && fstat(to, &written) == 0 &&
           written.st_size == source.opened.st_size;
}

// A file without a name, which the system discards if the process dies
// before the copy is complete; it gets its name only then. Nothing when the
// file system cannot make one, or the name cannot be given.
std::optional<Exclusive> copyUnnamed(const Source& source, mode_t mode, int folder, const std::string& to) {
    Descriptor copy(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!copy.valid()) return std::nullopt;
    if (!copyAndFlush(source, copy.get())) return Exclusive::Failed;
    // Naming a descriptor directly takes a privilege; its /proc entry does not.
    if (linkat(copy.get(), "", folder, to.c_str(), AT_EMPTY_PATH) == 0) return Exclusive::Done;
    if (errno == EEXIST) return Exclusive::NameTaken;
    const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
    if (linkat(AT_FDCWD, self.c_str(), folder, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return Exclusive::Done;
    if (errno == EEXIST) return Exclusive::NameTaken;
    return std::nullopt;
}

// O_EXCL refuses any existing name, a dangling link included.
Exclusive copyNamed(const Source& source, mode_t mode, int folder, const std::string& to) {
    Descriptor copy(openat(folder, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!copy.valid()) return errno == EEXIST ? Exclusive::NameTaken : Exclusive::Failed;
    const bool copied = copyAndFlush(source, copy.get());
    if (copy.close() && copied) return Exclusive::Done;
    unlinkat(folder, to.c_str(), 0);
    return Exclusive::Failed;
}

// The folder the text names, opened one name at a time from the root or from
// `from`: the kernel refuses a whole path of PATH_MAX bytes or more, a folder
// may lie deeper. Each step resolves as the kernel resolves a path (a link
// to a folder followed, ".." the parent of where the walk is).
int openFolder(int from, const std::string& text) {
    if (text.empty()) return -1;
    Descriptor at(text[0] == '/'     ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                  : from == AT_FDCWD ? open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                     : fcntl(from, F_DUPFD_CLOEXEC, 0));
    for (std::size_t begin = 0; at.valid() && begin < text.size();) {
        std::size_t end = text.find('/', begin);
        if (end == std::string::npos) end = text.size();
        if (end > begin) {
            const std::string name = text.substr(begin, end - begin);
            const int next = openat(at.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) return -1;
            static_cast<void>(at.close());  // a folder opened only to find the next
            at = Descriptor(next);
        }
        begin = end + 1;
    }
    return at.release();
}

// A share answers so for a file that a program on its side holds open
// without sharing (SMB's sharing violation is EBUSY; some answer ETXTBSY for
// a file in use); local file systems never do for these calls. errno stays
// the call's.
bool waitedForHold(HeldFileWait& wait) {
    const int error = errno;
    const unsigned pause = error == EBUSY || error == ETXTBSY ? wait.nextPause() : 0;
    if (pause > 0) {
        const timespec time{static_cast<time_t>(pause / 1000), static_cast<long>(pause % 1000) * 1000000L};
        nanosleep(&time, nullptr);
    }
    errno = error;
    return pause > 0;
}

// The call, made again while it fails on a file held elsewhere for a moment
// and there is time left; its last answer.
template <typename Call>
int whileHeld(HeldFileWait& wait, Call call) {
    int answer = call();
    while (answer < 0 && waitedForHold(wait)) answer = call();
    return answer;
}

// Who may have put the new file where it is. Where users other than its
// folder's owner may add files to the folder (a group or other write bit,
// sticky or not), the file may be anyone's, and an installer run as root
// would put it in place of the old program, with that program's owner and
// mode: it is taken only from the folder's owner, the user running the
// installer or root, much as the kernel's protected_regular trusts no other
// file where a program creates one in a sticky folder. And where the kernel lets anyone give a file they cannot read
// a second name (fs.protected_hardlinks = 0), a second name says nothing of
// who may read it: a file with more than one name is taken only when it
// belongs to the folder's owner and no one else may add names to the
// folder; a download has one name anyway. Taken when neither rule speaks.
NewFile judgeNewFile(const struct stat& file, int folderFd) {
    struct stat folder {};
    if (fstat(folderFd, &folder) != 0) return NewFile::Unopenable;
    const bool othersMayAdd = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (othersMayAdd && file.st_uid != folder.st_uid && file.st_uid != geteuid() && file.st_uid != 0)
        return NewFile::OthersFile;
    if (file.st_nlink > 1 && (file.st_uid != folder.st_uid || othersMayAdd)) return NewFile::SecondName;
    return NewFile::Taken;
}

// The new file in the folder, opened for reading as it is, or why not. It is
// looked at before it is opened, so that a device is not even opened, and
// opened without waiting, so that a FIFO put there meanwhile is refused
// rather than blocked on. Nor is a link followed: whoever may write the
// folder would otherwise have an elevated installer copy any file of the
// machine into the Velk folder. errno stays the failed call's.
NewFile openNewFile(HeldFileWait& wait, int folder, const std::string& name, Descriptor& file) {
    struct stat entry {};
    if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? NewFile::Missing : NewFile::Unopenable;
    if (S_ISLNK(entry.st_mode)) return NewFile::Link;
    if (S_ISDIR(entry.st_mode)) return NewFile::Folder;
    if (!S_ISREG(entry.st_mode)) return NewFile::NotRegular;
    file = Descriptor(whileHeld(
        wait, [&] { return openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC); }));
    if (!file.valid()) return errno == ELOOP ? NewFile::Link : errno == ENOENT ? NewFile::Missing : NewFile::Unopenable;
    struct stat opened {};
    if (fstat(file.get(), &opened) != 0) return NewFile::Unopenable;
    if (!S_ISREG(opened.st_mode)) return NewFile::NotRegular;  // put there between the look and the open
    const NewFile judged = judgeNewFile(opened, folder);
    if (judged != NewFile::Taken) return judged;
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return NewFile::Unopenable;
    return NewFile::Taken;
}

}  // namespace

LinuxFileSystem::~LinuxFileSystem() {
    if (newFile_ >= 0) close(newFile_);
    if (folder_ >= 0) close(folder_);
    if (start_ >= 0) close(start_);
}

// The folder is a path only, as the held start folder always is.
LinuxFileSystem::NewFileHold LinuxFileSystem::holdNewFile(const std::string& folderText, const std::string& name) {
    Descriptor folder(openFolder(AT_FDCWD, folderText));
    if (!folder.valid()) return {NewFile::FolderUnopenable, errno};
    Descriptor file(-1);
    const NewFile answer = isEntryName(folder.get(), name) ? openNewFile(wait_, folder.get(), name, file)
                                                           : NewFile::Missing;
    if (answer != NewFile::Taken) return {answer, errno};
    if (fchdir(folder.get()) != 0) return {NewFile::FolderUnopenable, errno};
    if (start_ >= 0) close(start_);
    start_ = folder.release();
    if (newFile_ >= 0) close(newFile_);
    newFile_ = file.release();
    return {NewFile::Taken, 0};
}

// A path only, to be searched and compared: it needs no right to read the
// folder, and is the folder itself whatever its name becomes.
Result LinuxFileSystem::holdStartFolder() {
    if (start_ < 0) start_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return start_ >= 0;
}

// Searching it is entering it: what fchdir would ask, without moving the
// process.
Result LinuxFileSystem::startFolderHeld() {
    return start_ >= 0 && faccessat(start_, ".", X_OK, AT_EACCESS) == 0;
}

// Looking up "." in the walked folder takes the right to enter it; the hold
// is opened for reading, not as a path only, as the folder's fsync needs.
Result LinuxFileSystem::holdFolder(const std::string& text) {
    const Descriptor walked(openFolder(start_ >= 0 ? start_ : AT_FDCWD, text));
    const int held = walked.valid() ? openat(walked.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (held < 0) return false;
    if (folder_ >= 0) close(folder_);
    folder_ = held;
    wait_ = HeldFileWait();
    return true;
}

Exclusive LinuxFileSystem::renameNoReplace(std::string_view fromName, std::string_view toName) {
    const std::string from(fromName), to(toName);
    if (!entryIs(folder_, from, S_IFREG) || !isEntryName(folder_, to)) return Exclusive::Failed;
    if (whileHeld(wait_, [&] { return renameat2(folder_, from.c_str(), folder_, to.c_str(), RENAME_NOREPLACE); }) == 0)
        return Exclusive::Done;
    if (errno == EEXIST) return Exclusive::NameTaken;
    if (errno != EINVAL && errno != ENOSYS) return Exclusive::Failed;
    // File systems without the no-replace flag: a hard link cannot overwrite either.
    if (linkat(folder_, from.c_str(), folder_, to.c_str(), 0) != 0) {
        if (errno == EEXIST) return Exclusive::NameTaken;
        if (!notHere(errno)) return Exclusive::Failed;
        // Nor hard links (vfat): a plain rename onto a name just seen free is
        // as near as such a file system comes.
        struct stat taken {};
        if (fstatat(folder_, to.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return Exclusive::NameTaken;
        if (errno != ENOENT) return Exclusive::Failed;
        return renameat(folder_, from.c_str(), folder_, to.c_str()) == 0 ? Exclusive::Done : Exclusive::Failed;
    }
    if (unlinkat(folder_, from.c_str(), 0) != 0) {
        unlinkat(folder_, to.c_str(), 0);
        return Exclusive::Failed;
    }
    return Exclusive::Done;
}

// The file held since the start, or else the start folder's entry opened now.
Exclusive LinuxFileSystem::copyToNew(std::string_view sourceName, std::string_view toName, std::string_view like) {
    const std::string name(sourceName), to(toName), likeName(like);
    if (!isEntryName(start_, name) || !isEntryName(folder_, to)) return Exclusive::Failed;
    Descriptor opened(-1);
    if (newFile_ < 0 && openNewFile(wait_, start_, name, opened) != NewFile::Taken) return Exclusive::Failed;
    Source source{newFile_ >= 0 ? newFile_ : opened.get(), {}, nullptr};
    if (fstat(source.fd, &source.opened) != 0) return Exclusive::Failed;
    copiedSize_ = source.opened.st_size;
    copiedTime_ = source.opened.st_mtim;
    struct stat old {};
    if (isEntryName(folder_, likeName) && fstatat(folder_, likeName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode))
        source.like = &old;
    const mode_t mode = (source.opened.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (const std::optional<Exclusive> unnamed = copyUnnamed(source, mode, folder_, to)) return *unnamed;
    return copyNamed(source, mode, folder_, to);
}

Result LinuxFileSystem::replace(std::string_view fromName, std::string_view toName) {
    const std::string from(fromName), to(toName);
    return isEntryName(folder_, from) && isEntryName(folder_, to) && !entryIs(folder_, to, S_IFDIR) &&
           whileHeld(wait_, [&] { return renameat(folder_, from.c_str(), folder_, to.c_str()); }) == 0;
}

// A rename is durable only once the folder that holds the names is flushed.
Result LinuxFileSystem::flushFolder() {
    return folder_ >= 0 && fsync(folder_) == 0;
}

Result LinuxFileSystem::removeFile(std::string_view nameView) {
    const std::string name(nameView);
    return entryIs(folder_, name, S_IFREG) && whileHeld(wait_, [&] { return unlinkat(folder_, name.c_str(), 0); }) == 0;
}

Result LinuxFileSystem::sameEntry(std::string_view sourceName, std::string_view nameView) {
    const std::string source(sourceName), name(nameView);
    struct stat first {};
    struct stat second {};
    const bool sourceSeen = newFile_ >= 0 ? fstat(newFile_, &first) == 0
                                          : isEntryName(start_, source) &&
                                                fstatat(start_, source.c_str(), &first, AT_SYMLINK_NOFOLLOW) == 0;
    return sourceSeen && isEntryName(folder_, name) &&
           fstatat(folder_, name.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

namespace {

// The path that the system gives the held folder, as /proc shows it.
std::string pathOf(int fd) {
    if (fd < 0) return {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(4096, '\0');
    const ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace

std::string LinuxFileSystem::startFolderPath() const {
    return pathOf(start_);
}

std::string LinuxFileSystem::heldFolderPath() const {
    return pathOf(folder_);
}

std::string LinuxFileSystem::copiedSource() const {
    if (copiedSize_ < 0) return {};
    tm utc{};
    const time_t seconds = copiedTime_.tv_sec;
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%lld bytes, modified %04d-%02d-%02d %02d:%02d:%02d UTC", copiedSize_,
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace velk
