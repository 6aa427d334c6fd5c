#pragma once
#include <optional>
#include <string>

namespace velk::qt {

// What velk-setup is asked to do, read from its arguments before the toolkit
// starts: the toolkit is handed none of them, so that none of its own options
// (-platform, -reverse, -qwindowtitle, ...) can change or hide the window.
struct CommandLine {
    enum class Asks { Window, Help, Version, WrongUsage };
    Asks asks = Asks::Window;
    std::optional<std::string> newFile;  // Window: the new velk.exe, where a path was given
    std::string wrong;                   // WrongUsage: why
};

// No argument, one path, or --help or --version alone; anything else is wrong.
CommandLine readCommandLine(int argc, const char* const* argv);

// The name the program was started by, for its messages.
const char* programName(int argc, const char* const* argv);

// The usage line and how to give the new velk.exe, which a refusal repeats.
std::string usageText(const char* program);
// What --help shows: the usage, what the program does, its two options.
std::string helpText(const char* program);

// Says why on standard error with the usage, and ends with the status of a
// refused command line.
[[noreturn]] void refuseCommandLine(const char* program, const std::string& why);

}  // namespace velk::qt
