#include "tests/support/memory_file_system.h"

#include <vector>

namespace velk::testing {

MemoryFileSystem::MemoryFileSystem(Transcript& transcript, std::string workingDirectory)
    : transcript_(transcript), cwd_(resolve(workingDirectory)) {
    addFolder(cwd_);
}

std::string MemoryFileSystem::resolve(const std::string& path) const {
    const std::string full = !path.empty() && path[0] == '/' ? path : cwd_ + "/" + path;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string normal;
    for (const std::string& part : parts) normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

bool MemoryFileSystem::isFolder(const std::string& absolute) const {
    return absolute == "/" || folders_.count(absolute) != 0;
}

bool MemoryFileSystem::parentIsFolder(const std::string& absolute) const {
    const std::size_t slash = absolute.find_last_of('/');
    return isFolder(slash == 0 ? "/" : absolute.substr(0, slash));
}

void MemoryFileSystem::addFolder(const std::string& path) {
    std::string absolute = resolve(path);
    while (absolute != "/") {
        folders_[absolute] = true;
        absolute = absolute.substr(0, absolute.find_last_of('/'));
        if (absolute.empty()) absolute = "/";
    }
}

void MemoryFileSystem::addFile(const std::string& path, const std::string& content) {
    files_[resolve(path)] = content;
}

std::optional<std::string> MemoryFileSystem::file(const std::string& path) const {
    const auto found = files_.find(resolve(path));
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::map<std::string, std::string> MemoryFileSystem::filesIn(const std::string& folder) const {
    const std::string prefix = resolve(folder) + "/";
    std::map<std::string, std::string> found;
    for (const auto& [path, content] : files_)
        if (path.compare(0, prefix.size(), prefix) == 0) found[path.substr(prefix.size())] = content;
    return found;
}

void MemoryFileSystem::markRunning(const std::string& path) {
    running_.insert(resolve(path));
}

void MemoryFileSystem::restart() {
    running_.clear();
    for (const std::string& path : removedAtRestart_) files_.erase(path);
    removedAtRestart_.clear();
}

template <typename Answer>
Answer MemoryFileSystem::done(Answer answer) {
    if (crashAfter_ > 0 && ++operations_ == crashAfter_) {
        transcript_.note("-- crash --");
        throw Crashed{};
    }
    return answer;
}

void MemoryFileSystem::move(const std::string& from, const std::string& to) {
    files_[to] = files_[from];
    files_.erase(from);
    if (running_.erase(from) != 0) running_.insert(to);
}

Maybe<std::string> MemoryFileSystem::currentDirectory() {
    if (!transcript_.record("currentDirectory", "currentDirectory is " + cwd_))
        return done(Maybe<std::string>());
    return done(Maybe<std::string>(cwd_));
}

Result MemoryFileSystem::changeDirectory(const std::string& folder) {
    if (!transcript_.record("changeDirectory", "changeDirectory " + quoted(folder))) return done(false);
    if (folder.empty() || !isFolder(resolve(folder))) return done(false);
    cwd_ = resolve(folder);
    return done(true);
}

FileSystem::Exclusive MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    if (!transcript_.record("renameNoReplace", "renameNoReplace " + from + " -> " + to)) return done(Exclusive::Failed);
    const std::string source = resolve(from);
    const std::string target = resolve(to);
    if (!isFile(source) || !parentIsFolder(target)) return done(Exclusive::Failed);
    if (isFile(target) || isFolder(target)) return done(Exclusive::NameTaken);
    move(source, target);
    return done(Exclusive::Done);
}

FileSystem::Exclusive MemoryFileSystem::copyToNew(const std::string& source, const std::string& to) {
    if (!transcript_.record("copyToNew", "copyToNew " + source + " -> " + to)) return done(Exclusive::Failed);
    const std::string from = resolve(source);
    const std::string target = resolve(to);
    if (!isFile(from) || !parentIsFolder(target)) return done(Exclusive::Failed);
    if (isFile(target) || isFolder(target)) return done(Exclusive::NameTaken);
    files_[target] = files_[from];
    return done(Exclusive::Done);
}

Result MemoryFileSystem::replace(const std::string& from, const std::string& to) {
    if (!transcript_.record("replace", "replace " + from + " -> " + to)) return done(false);
    const std::string source = resolve(from);
    const std::string target = resolve(to);
    if (!isFile(source) || isFolder(target) || !parentIsFolder(target) || isRunning(target)) return done(false);
    move(source, target);
    return done(true);
}

Result MemoryFileSystem::removeFile(const std::string& path) {
    if (!transcript_.record("removeFile", "removeFile " + path)) return done(false);
    const std::string absolute = resolve(path);
    return done(!isRunning(absolute) && files_.erase(absolute) != 0);
}

Result MemoryFileSystem::removeAtRestart(const std::string& path) {
    if (!transcript_.record("removeAtRestart", "removeAtRestart " + path)) return done(false);
    const std::string absolute = resolve(path);
    if (!isFile(absolute)) return done(false);
    removedAtRestart_.insert(absolute);
    return done(true);
}

bool MemoryFileSystem::sameEntry(const std::string& a, const std::string& b) {
    const bool same = isFile(resolve(a)) && resolve(a) == resolve(b);
    return done(transcript_.record("sameEntry", "sameEntry " + a + " " + b + (same ? " yes" : " no")) && same);
}

}  // namespace velk::testing
