/*
 * Turns the program's arguments into one request, and holds the texts and the exit for those it
 * refuses. The reader only fills in a result and prints nothing; a wrong usage carries its reason,
 * in the form that the refusal prints after the program's name.
 */
#include "platform/qt/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/outcome.h"

namespace velk::qt {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

}  // namespace

// An argument that begins with a dash is an option, ours or the toolkit's; a
// path that begins so can be given as ./-name.
CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    if (argc <= 1) return line;
    // Options are checked before the count, so "-x a" is reported as an unknown option, not as too
    // many arguments. A lone "-" is refused too.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.empty() && argument[0] == '-' && argument != kHelp && argument != kVersion) {
            line.asks = CommandLine::Asks::WrongUsage;
            line.wrong = "unknown option '" + std::string(argument) + "'";
            return line;
        }
    }
    // Also reached by "--help" with a second argument, as both options must stand alone.
    if (argc > 2) {
        line.asks = CommandLine::Asks::WrongUsage;
        line.wrong = "more than one argument";
        return line;
    }
    const std::string_view argument = argv[1];
    if (argument == kHelp) {
        line.asks = CommandLine::Asks::Help;
    } else if (argument == kVersion) {
        line.asks = CommandLine::Asks::Version;
    } else {
        // An empty argument ends up here as a path that is present but empty, unlike no argument.
        line.newFile = std::string(argument);
    }
    return line;
}

const char* programName(int argc, const char* const* argv) {
    // A caller of exec may pass an empty argument list or an empty name.
    return argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "velk-setup";
}

std::string usageText(const char* program) {
    return std::string("usage: ") + program +
           " [PATH/velk.exe]\n"
           "Start it in the folder that holds the new velk.exe, or give that file: \"Open With\" on it in a file "
           "manager does so.\n";
}

std::string helpText(const char* program) {
    return usageText(program) +
           "Puts the new velk.exe over an installed Velk 3.x, in the folder that its window asks for.\n"
           "\n"
           "  --help     show this help and end\n"
           "  --version  show the version and end\n";
}

void refuseCommandLine(const char* program, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usageText(program).c_str());
    std::fflush(stderr);
    // Ends at once, without running destructors or exit handlers.
    std::_Exit(posixExitStatusOf(Outcome::RefusedCommandLine));
}

}  // namespace velk::qt
