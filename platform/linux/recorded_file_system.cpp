/*
 * Forwards each file step to the wrapped LinuxFileSystem and writes one line on how it ended.
 * Except in sameEntry, a step runs through called, which clears errno, and its answer then goes to
 * told, which words the ending. Nothing that may change errno belongs between the two, since a
 * failure's line reads it. waited_ carries the total wait from one line to the next.
 */
#include "platform/linux/recorded_file_system.h"

#include <cerrno>

#include "platform/joined_text.h"

namespace velk {

using Exclusive = FileSystem::Exclusive;

void RecordedFileSystem::told(std::initializer_list<std::string_view> step, Exclusive answer,
                              const std::string& found) {
    // Counted anew for each folder held.
    const unsigned total = files_.waitedForHeldFiles();
    // With 300 ms already told, a total of 450 gives 150 for this step; a total of 120 has started
    // over, so all 120 belong to it.
    const unsigned waited = total >= waited_ ? total - waited_ : total;
    waited_ = total;
    const std::string line = joined(
        {joined(step), waited > 0 ? joined({", after waiting ", decimal(waited), " ms for a file held elsewhere"}) : "",
         answer == Exclusive::Done        ? ": done"
         : answer == Exclusive::NameTaken ? ": name taken"
                                          : ": failed",
         answer == Exclusive::Done && !found.empty() ? ": " : "", answer == Exclusive::Done ? found : ""});
    // lineWithError reads errno and then clears it; a taken name is an expected answer and goes
    // without an error.
    if (answer == Exclusive::Failed) {
        record_.lineWithError(line);
    } else {
        record_.line(line);
    }
}

// Hands the answer back, so that a step can run, be told and return in one statement.
Result RecordedFileSystem::told(std::initializer_list<std::string_view> step, Result answer, const std::string& found) {
    told(step, answer ? Exclusive::Done : Exclusive::Failed, found);
    return answer;
}

Result RecordedFileSystem::holdStartFolder() {
    const Result held = called([&] { return files_.holdStartFolder(); });
    // The path is asked for only after a success, so on a failure no further call comes before
    // told reads errno.
    return told({"hold the start folder"}, held, held ? files_.startFolderPath() : "");
}

Result RecordedFileSystem::startFolderHeld() {
    return told({"the start folder still held"}, called([&] { return files_.startFolderHeld(); }));
}

// The folder as typed, and the folder it resolved to.
Result RecordedFileSystem::holdFolder(const std::string& folder) {
    const Result held = called([&] { return files_.holdFolder(folder); });
    return told({"hold the folder typed, \"", folder, "\""}, held, held ? files_.heldFolderPath() : "");
}

Exclusive RecordedFileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    const Exclusive answer = called([&] { return files_.renameNoReplace(from, to); });
    told({"rename ", from, " to ", to}, answer);
    return answer;
}

Exclusive RecordedFileSystem::copyToNew(std::string_view source, std::string_view to, std::string_view like) {
    const Exclusive answer = called([&] { return files_.copyToNew(source, to, like); });
    told({"copy the new ", source, " to ", to}, answer, answer == Exclusive::Done ? files_.copiedSource() : "");
    return answer;
}

Result RecordedFileSystem::replace(std::string_view from, std::string_view to) {
    return told({"replace ", to, " with ", from}, called([&] { return files_.replace(from, to); }));
}

Result RecordedFileSystem::flushFolder() {
    return told({"flush the folder"}, called([&] { return files_.flushFolder(); }));
}

Result RecordedFileSystem::removeFile(std::string_view name) {
    return told({"remove ", name}, called([&] { return files_.removeFile(name); }));
}

Result RecordedFileSystem::removeAtRestart(std::string_view name) {
    return told({"remove at the next restart ", name}, called([&] { return files_.removeAtRestart(name); }));
}

// Not the same is no failure: the usual answer.
Result RecordedFileSystem::sameEntry(std::string_view source, std::string_view name) {
    const Result same = files_.sameEntry(source, name);
    // Written directly, since told would word a false answer as ": failed" and add errno.
    record_.line(joined({name, same ? " is the new " : " is not the new ", source}));
    return same;
}

}  // namespace velk
