/*
 * Test functions gather in a list before main starts and run in one pass, with the outcome of the
 * running test kept in a single flag. The runner clears that flag before each test, and a failed
 * check sets it through reportFailure without stopping the test. The describe overloads turn
 * values into the text of the failure lines.
 */
#include "tests/win32/fs/check.h"

#include <windows.h>

#include <cstdio>

namespace velk::wintest {
namespace {

struct Test {
    const char* name;
    TestFunction function;
};

// Tests register from static initializers in other source files, whose order is unspecified; a
// function's own static is built on first use, so it is ready for the earliest of them.
std::vector<Test>& tests() {
    static std::vector<Test> all;
    return all;
}

bool currentFailed = false;

}  // namespace

bool registerTest(const char* name, TestFunction function) {
    tests().push_back({name, function});
    return true;
}

int runAllTests() {
    int failedTests = 0;
    for (const Test& test : tests()) {
        currentFailed = false;
        test.function();
        std::printf("%s %s\n", currentFailed ? "FAILED" : "passed", test.name);
        if (currentFailed) ++failedTests;
    }
    std::fflush(stdout);
    return failedTests;
}

void reportFailure(const char* file, int line, const std::string& what) {
    currentFailed = true;
    std::printf("%s:%d: %s\n", file, line, what.c_str());
    // Flushed at once, so the line is not lost if the test then crashes.
    std::fflush(stdout);
}

// Long contents show as their size and a start, control bytes escaped, so
// that a failure stays one readable line.
std::string describe(const std::string& text) {
    constexpr std::size_t kShown = 60;
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            // Backslash, x, two digits and the terminator: byte 10 becomes \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += text[i];
        }
    }
    shown += "\"";
    if (text.size() > kShown) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

std::string describe(const std::wstring& text) {
    // WideCharToMultiByte fails on a length of zero.
    if (text.empty()) return "L\"\"";
    const int size = static_cast<int>(text.size());
    // Given an explicit length, it counts no terminator.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return "L\"" + narrow + "\"";
}

std::string describe(const char* text) {
    return describe(std::string(text));
}
std::string describe(bool value) {
    return value ? "true" : "false";
}
std::string describe(long long value) {
    return std::to_string(value);
}

std::string describe(FileSystem::Exclusive result) {
    switch (result) {
        case FileSystem::Exclusive::Done: return "Done";
        case FileSystem::Exclusive::NameTaken: return "NameTaken";
        case FileSystem::Exclusive::Failed: return "Failed";
    }
    return "(not an Exclusive)";
}

}  // namespace velk::wintest
