#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/posix/file_copy.h"

namespace velk {
namespace {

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

bool entryIs(const std::string& path, mode_t type) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A rename is durable only once the folder that holds the name is flushed.
void syncFolderOf(const std::string& path) {
    Descriptor folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) static_cast<void>(fsync(folder.get()));
}

bool copyAndFlush(int from, int to) {
    return lseek(from, 0, SEEK_SET) == 0 && copyContents(from, to) && fsync(to) == 0;
}

// A file without a name, which the system discards if the process dies
// before the copy is complete; it gets its name only then. Nothing when the
// file system cannot make one, or the name cannot be given.
std::optional<FileSystem::Exclusive> copyUnnamed(int from, mode_t mode, const std::string& to) {
    Descriptor copy(open(folderOf(to).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!copy.valid()) return std::nullopt;
    if (!copyAndFlush(from, copy.get())) return FileSystem::Exclusive::Failed;
    // Naming a descriptor directly takes a privilege; its /proc entry does not.
    if (linkat(copy.get(), "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return FileSystem::Exclusive::Done;
    if (errno == EEXIST) return FileSystem::Exclusive::NameTaken;
    const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return FileSystem::Exclusive::Done;
    if (errno == EEXIST) return FileSystem::Exclusive::NameTaken;
    return std::nullopt;
}

// O_EXCL refuses any existing name, a dangling link included.
FileSystem::Exclusive copyNamed(int from, mode_t mode, const std::string& to) {
    Descriptor copy(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!copy.valid()) return errno == EEXIST ? FileSystem::Exclusive::NameTaken : FileSystem::Exclusive::Failed;
    const bool copied = copyAndFlush(from, copy.get());
    if (copy.close() && copied) return FileSystem::Exclusive::Done;
    unlink(to.c_str());
    return FileSystem::Exclusive::Failed;
}

}  // namespace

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

FileSystem::Exclusive PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    if (!entryIs(from, S_IFREG)) return Exclusive::Failed;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Exclusive::Done;
    if (errno == EEXIST) return Exclusive::NameTaken;
    if (errno != EINVAL && errno != ENOSYS) return Exclusive::Failed;
    // File systems without the no-replace flag: a hard link cannot overwrite either.
    if (link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? Exclusive::NameTaken : Exclusive::Failed;
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return Exclusive::Failed;
    }
    return Exclusive::Done;
}

// Opening without waiting: a FIFO or a device at the source's name is refused
// at once instead of blocking the program until someone writes to it.
FileSystem::Exclusive PosixFileSystem::copyToNew(const std::string& source, const std::string& to) {
    Descriptor from(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!from.valid() || fstat(from.get(), &status) != 0 || !S_ISREG(status.st_mode)) return Exclusive::Failed;
    const int flags = fcntl(from.get(), F_GETFL);
    if (flags < 0 || fcntl(from.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return Exclusive::Failed;
    const mode_t mode = (status.st_mode & 0777) | S_IRUSR | S_IWUSR;
    if (const std::optional<Exclusive> unnamed = copyUnnamed(from.get(), mode, to)) return *unnamed;
    return copyNamed(from.get(), mode, to);
}

Result PosixFileSystem::replace(const std::string& from, const std::string& to) {
    if (entryIs(to, S_IFDIR) || std::rename(from.c_str(), to.c_str()) != 0) return false;
    syncFolderOf(to);
    return true;
}

Result PosixFileSystem::removeFile(const std::string& path) {
    return entryIs(path, S_IFREG) && unlink(path.c_str()) == 0;
}

bool PosixFileSystem::sameEntry(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace velk
