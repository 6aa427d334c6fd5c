#include "app/recorded_file_system.h"

#include "app/record_line.h"

namespace velk {

using Exclusive = FileSystem::Exclusive;

// The error is asked for after every call, so that a later failure never
// tells one that an earlier call left.
void RecordedFileSystem::told(std::initializer_list<std::string_view> step, Exclusive answer, Fact fact) {
    const std::string error = files_.recordOf(Fact::LastError);
    // Counted anew for each folder held.
    const unsigned total = files_.waitedForHeldFiles();
    const unsigned waited = total >= waited_ ? total - waited_ : total;
    waited_ = total;
    if (!record_) return;
    std::string outcome;
    if (answer == Exclusive::Done)
        outcome = fact == Fact::LastError ? ": done" : joined({": done: ", files_.recordOf(fact)});
    else if (answer == Exclusive::NameTaken)
        outcome = ": name taken";
    else
        outcome = error.empty() ? ": failed, the system reporting no error" : joined({": failed: ", error});
    recordLine(record_, {joined(step), outcome,
                         waited > 0 ? joined({"; waited ", decimal(waited), " ms for a file held elsewhere"}) : ""});
}

Result RecordedFileSystem::told(std::initializer_list<std::string_view> step, Result answer, Fact fact) {
    told(step, answer ? Exclusive::Done : Exclusive::Failed, fact);
    return answer;
}

Result RecordedFileSystem::holdStartFolder() {
    return told({"hold the start folder"}, files_.holdStartFolder(), Fact::StartFolder);
}

Result RecordedFileSystem::changeDirectory(const std::string& folder) {
    return told({"open the folder typed, \"", folder, "\""}, files_.changeDirectory(folder));
}

Result RecordedFileSystem::returnToStartFolder() {
    return told({"return to the start folder"}, files_.returnToStartFolder());
}

Result RecordedFileSystem::holdFolder() {
    return told({"hold that folder"}, files_.holdFolder(), Fact::HeldFolder);
}

Exclusive RecordedFileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    const Exclusive answer = files_.renameNoReplace(from, to);
    told({"rename ", from, " to ", to}, answer);
    return answer;
}

Exclusive RecordedFileSystem::copyToNew(std::string_view source, std::string_view to, std::string_view like) {
    const Exclusive answer = files_.copyToNew(source, to, like);
    told({"copy the new ", source, " to ", to}, answer, Fact::CopiedSource);
    return answer;
}

Result RecordedFileSystem::replace(std::string_view from, std::string_view to) {
    return told({"replace ", to, " with ", from}, files_.replace(from, to));
}

Result RecordedFileSystem::flushFolder() {
    return told({"flush the folder"}, files_.flushFolder());
}

Result RecordedFileSystem::removeFile(std::string_view name) {
    return told({"remove ", name}, files_.removeFile(name));
}

Result RecordedFileSystem::removeAtRestart(std::string_view name) {
    return told({"remove at the next restart ", name}, files_.removeAtRestart(name));
}

// Not the same is no failure: the usual answer.
Result RecordedFileSystem::sameEntry(std::string_view source, std::string_view name) {
    const Result same = files_.sameEntry(source, name);
    static_cast<void>(files_.recordOf(Fact::LastError));  // what looking left is no failure's
    recordLine(record_, {name, same ? " is the new " : " is not the new ", source});
    return same;
}

}  // namespace velk
