#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/file_copy.h"

namespace velk {
namespace {

using Exclusive = FileSystem::Exclusive;

// Closes the descriptor when the scope ends, on every path.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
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
bool copyAndFlush(const Source& source, int to) {
    struct stat now {};
    return lseek(source.fd, 0, SEEK_SET) == 0 &&
           copyContents(source.fd, to, static_cast<std::uint64_t>(source.opened.st_size)) &&
           fstat(source.fd, &now) == 0 && sameState(source.opened, now) &&
           (source.like == nullptr || takeMetadata(to, *source.like)) && fsync(to) == 0;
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

}  // namespace

PosixFileSystem::~PosixFileSystem() {
    if (folder_ >= 0) close(folder_);
}

Maybe<std::string> PosixFileSystem::currentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

Result PosixFileSystem::changeDirectory(const std::string& folder) {
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

// "." is the folder the change led to, whatever has become of its path since.
Result PosixFileSystem::holdFolder() {
    const int held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) return false;
    if (folder_ >= 0) close(folder_);
    folder_ = held;
    return true;
}

Exclusive PosixFileSystem::renameNoReplace(std::string_view fromName, std::string_view toName) {
    const std::string from(fromName), to(toName);
    if (!entryIs(folder_, from, S_IFREG) || !isEntryName(folder_, to)) return Exclusive::Failed;
    if (renameat2(folder_, from.c_str(), folder_, to.c_str(), RENAME_NOREPLACE) == 0) return Exclusive::Done;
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

// Opening without waiting: a FIFO or a device at the source's name is refused
// at once instead of blocking the program until someone writes to it.
Exclusive PosixFileSystem::copyToNew(const std::string& sourcePath, std::string_view toName, std::string_view like) {
    const std::string to(toName), likeName(like);
    if (!isEntryName(folder_, to)) return Exclusive::Failed;
    Descriptor from(open(sourcePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    Source source{from.get(), {}, nullptr};
    if (!from.valid() || fstat(from.get(), &source.opened) != 0 || !S_ISREG(source.opened.st_mode))
        return Exclusive::Failed;
    const int flags = fcntl(from.get(), F_GETFL);
    if (flags < 0 || fcntl(from.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Exclusive::Failed;
    struct stat old {};
    if (isEntryName(folder_, likeName) && fstatat(folder_, likeName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode))
        source.like = &old;
    const mode_t mode = (source.opened.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (const std::optional<Exclusive> unnamed = copyUnnamed(source, mode, folder_, to)) return *unnamed;
    return copyNamed(source, mode, folder_, to);
}

Result PosixFileSystem::replace(std::string_view fromName, std::string_view toName) {
    const std::string from(fromName), to(toName);
    return isEntryName(folder_, from) && isEntryName(folder_, to) && !entryIs(folder_, to, S_IFDIR) &&
           renameat(folder_, from.c_str(), folder_, to.c_str()) == 0;
}

// A rename is durable only once the folder that holds the names is flushed.
Result PosixFileSystem::flushFolder() {
    return folder_ >= 0 && fsync(folder_) == 0;
}

Result PosixFileSystem::removeFile(std::string_view nameView) {
    const std::string name(nameView);
    return entryIs(folder_, name, S_IFREG) && unlinkat(folder_, name.c_str(), 0) == 0;
}

Finding PosixFileSystem::sameEntry(const std::string& source, std::string_view nameView) {
    const std::string name(nameView);
    struct stat first {};
    struct stat second {};
    return isEntryName(folder_, name) && lstat(source.c_str(), &first) == 0 &&
           fstatat(folder_, name.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace velk
