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

bool isDirectoryEntry(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A rename is durable only once the folder that holds the name is flushed.
void syncFolderOf(const std::string& path) {
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    static_cast<void>(fsync(folder));
    close(folder);
}

}  // namespace

std::optional<std::string> PosixFileSystem::currentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool PosixFileSystem::changeDirectory(const std::string& folder) {
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

FileSystem::Exclusive PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    struct stat status {};
    if (lstat(from.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return Exclusive::Failed;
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

FileSystem::Exclusive PosixFileSystem::copyToNew(const std::string& source, const std::string& to) {
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return Exclusive::Failed;
    struct stat status {};
    if (fstat(from, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(from);
        return Exclusive::Failed;
    }
    // O_EXCL refuses any existing name, a dangling link included.
    const mode_t mode = (status.st_mode & 0777) | S_IRUSR | S_IWUSR;
    const int copy = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (copy < 0) {
        const bool taken = errno == EEXIST;
        close(from);
        return taken ? Exclusive::NameTaken : Exclusive::Failed;
    }
    const bool copied = copyContents(from, copy) && fsync(copy) == 0;
    const bool closed = close(copy) == 0;
    close(from);
    if (copied && closed) return Exclusive::Done;
    unlink(to.c_str());
    return Exclusive::Failed;
}

bool PosixFileSystem::replace(const std::string& from, const std::string& to) {
    if (isDirectoryEntry(to) || std::rename(from.c_str(), to.c_str()) != 0) return false;
    syncFolderOf(to);
    return true;
}

bool PosixFileSystem::removeFile(const std::string& path) {
    return !isDirectoryEntry(path) && unlink(path.c_str()) == 0;
}

bool PosixFileSystem::sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace velk
