/*
 * Plays a file system in memory, with files as a map from absolute path to content and folders as
 * a set of paths beside it. The operations act on names in the held folder, some also on names in
 * the start folder, so those two are held first. Each operation tells the transcript, which can
 * make it fail before anything changes, and hands its answer to done(), which can end the run
 * there by throwing. Setup and inspection calls such as addFile and filesIn bypass both.
 */
#include "tests/support/memory_file_system.h"

#include <vector>

namespace velk::testing {

// The working directory must be absolute: resolve() would read cwd_ for a relative one while cwd_
// is still being initialised.
MemoryFileSystem::MemoryFileSystem(Transcript& transcript, std::string workingDirectory)
    : transcript_(transcript), cwd_(resolve(workingDirectory)) {
    addFolder(cwd_);
}

// Works on the text alone, so nothing needs to exist. With cwd_ "/work", "a/../b/./c" becomes
// "/work/b/c", an empty path "/work" itself, and ".." at the root stays there.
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

// An empty path, entryOf's answer for a bad name, has no slash and comes out as no folder, so
// operations that check the target's parent refuse it.
bool MemoryFileSystem::parentIsFolder(const std::string& absolute) const {
    const std::size_t slash = absolute.find_last_of('/');
    return isFolder(slash == 0 ? "/" : absolute.substr(0, slash));
}

// Adds the folders above as well: "/a/b" brings "/a". The root is not stored, as isFolder knows
// it.
void MemoryFileSystem::addFolder(const std::string& path) {
    std::string absolute = resolve(path);
    while (absolute != "/") {
        folders_[absolute] = true;
        absolute = absolute.substr(0, absolute.find_last_of('/'));
        // Cutting "/a" leaves nothing; without this the loop would never reach "/" and end.
        if (absolute.empty()) absolute = "/";
    }
}

// Does not add the folder around the file; a test that later renames or copies into it needs
// addFolder too.
void MemoryFileSystem::addFile(const std::string& path, const std::string& content) {
    files_[resolve(path)] = content;
}

std::optional<std::string> MemoryFileSystem::file(const std::string& path) const {
    const auto found = files_.find(resolve(path));
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

// Files in subfolders count too, keyed as "sub/x". The slash ending the prefix keeps "/ab/x" out
// of "/a".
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

// Erases by path: whatever file lies at a noted path by now goes, and one moved away since stays.
void MemoryFileSystem::restart() {
    running_.clear();
    for (const std::string& path : removedAtRestart_) files_.erase(path);
    removedAtRestart_.clear();
}

// The answer is worked out before this is called, so a crash comes after the operation took
// effect, and its caller never learns the result. Failed operations count too: with crashAfter_ at
// 3, the third call throws, whatever its answer.
template <typename Answer>
Answer MemoryFileSystem::done(Answer answer) {
    if (crashAfter_ > 0 && ++operations_ == crashAfter_) {
        transcript_.note("-- crash --");
        throw Crashed{};
    }
    return answer;
}

// The source must exist, or the lookup would create an empty file. The running mark goes along, so
// a renamed running file still cannot be removed.
void MemoryFileSystem::move(const std::string& from, const std::string& to) {
    files_[to] = files_[from];
    files_.erase(from);
    if (running_.erase(from) != 0) running_.insert(to);
}

Result MemoryFileSystem::holdStartFolder() {
    if (!transcript_.record("holdStartFolder", "holdStartFolder " + (start_.empty() ? cwd_ : start_)))
        return done(false);
    // The first call settles the start folder; later ones keep it.
    if (start_.empty()) start_ = cwd_;
    return done(true);
}

Result MemoryFileSystem::startFolderHeld() {
    if (!transcript_.record("startFolderHeld", "startFolderHeld " + start_)) return done(false);
    return done(!start_.empty() && isFolder(start_));
}

// A relative text from the start folder once one is held.
Result MemoryFileSystem::holdFolder(const std::string& folder) {
    if (!transcript_.record("holdFolder", "holdFolder " + quoted(folder))) return done(false);
    if (folder.empty()) return done(false);
    const std::string absolute = resolve(folder[0] == '/' || start_.empty() ? folder : start_ + "/" + folder);
    // A refusal leaves held_ alone, so later operations still act in the folder held before.
    if (!isFolder(absolute)) return done(false);
    held_ = absolute;
    return done(true);
}

std::string MemoryFileSystem::entryOf(const std::string& folder, std::string_view name) {
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos) return "";
    return (folder == "/" ? "" : folder) + "/" + std::string(name);
}

FileSystem::Exclusive MemoryFileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    const std::string source = inHeld(from);
    const std::string target = inHeld(to);
    if (!transcript_.record("renameNoReplace", "renameNoReplace " + source + " -> " + target))
        return done(Exclusive::Failed);
    // The source is checked first: a missing one gives Failed even where the target name is taken.
    if (!isFile(source) || !parentIsFolder(target)) return done(Exclusive::Failed);
    if (isFile(target) || isFolder(target)) return done(Exclusive::NameTaken);
    move(source, target);
    return done(Exclusive::Done);
}

// Reads from the start folder and writes to the held one. `like` only shows in the transcript.
FileSystem::Exclusive MemoryFileSystem::copyToNew(std::string_view source, std::string_view to, std::string_view like) {
    const std::string from = entryOf(start_, source);
    const std::string target = inHeld(to);
    if (!transcript_.record("copyToNew", "copyToNew " + from + " -> " + target + " like " + std::string(like)))
        return done(Exclusive::Failed);
    if (!isFile(from) || !parentIsFolder(target)) return done(Exclusive::Failed);
    if (isFile(target) || isFolder(target)) return done(Exclusive::NameTaken);
    files_[target] = files_[from];
    return done(Exclusive::Done);
}

Result MemoryFileSystem::replace(std::string_view from, std::string_view to) {
    const std::string source = inHeld(from);
    const std::string target = inHeld(to);
    if (!transcript_.record("replace", "replace " + source + " -> " + target)) return done(false);
    // An existing file at the target is overwritten unless it is running; a running source may
    // move.
    if (!isFile(source) || isFolder(target) || !parentIsFolder(target) || isRunning(target)) return done(false);
    move(source, target);
    return done(true);
}

Result MemoryFileSystem::flushFolder() {
    if (!transcript_.record("flushFolder", "flushFolder " + held_)) return done(false);
    return done(!held_.empty());
}

Result MemoryFileSystem::removeFile(std::string_view name) {
    const std::string absolute = inHeld(name);
    if (!transcript_.record("removeFile", "removeFile " + absolute)) return done(false);
    return done(!isRunning(absolute) && files_.erase(absolute) != 0);
}

// Running files are accepted here, unlike in removeFile; the file stays until restart().
Result MemoryFileSystem::removeAtRestart(std::string_view name) {
    const std::string absolute = inHeld(name);
    if (!transcript_.record("removeAtRestart", "removeAtRestart " + absolute)) return done(false);
    if (!isFile(absolute)) return done(false);
    removedAtRestart_.insert(absolute);
    return done(true);
}

Result MemoryFileSystem::sameEntry(std::string_view source, std::string_view name) {
    const std::string from = entryOf(start_, source);
    const std::string entry = inHeld(name);
    // Worked out before recording, so that the transcript line can carry it. The isFile test keeps
    // two empty paths from counting as the same entry.
    const bool same = isFile(from) && from == entry;
    return done(transcript_.record("sameEntry", "sameEntry " + from + " " + entry + (same ? " yes" : " no")) && same);
}

}  // namespace velk::testing
