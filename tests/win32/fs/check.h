#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

// A small assertion harness for the cross-built tests, which run under wine
// without a test framework. A failed check prints where it is and what it
// saw; the run goes on, and the program's exit status tells the outcome.
namespace velk::wintest {

using TestFunction = void (*)();

// Registers a test at start-up; the returned value only anchors the call.
bool registerTest(const char* name, TestFunction function);
// Runs every registered test; the number of tests with a failed check.
int runAllTests();

void reportFailure(const char* file, int line, const std::string& what);

std::string describe(const std::string& text);
std::string describe(const std::wstring& text);
std::string describe(const char* text);
std::string describe(bool value);
std::string describe(long long value);
std::string describe(FileSystem::Exclusive result);
template <typename T>
std::string describe(const std::optional<T>& value) {
    return value ? describe(*value) : std::string("(nothing)");
}
template <typename T>
std::string describe(const std::vector<T>& values) {
    std::string text = "{";
    for (const T& value : values) text += (text.size() > 1 ? ", " : "") + describe(value);
    return text + "}";
}

// A result compares and prints as what it says: worked or not.
inline bool plain(Result result) {
    return static_cast<bool>(result);
}
template <typename T>
const T& plain(const T& value) {
    return value;
}

template <typename A, typename B>
bool checkEqual(const char* file, int line, const char* expression, const A& actual, const B& expected,
                const std::string& context) {
    if (plain(actual) == expected) return true;
    reportFailure(file, line,
                  std::string(expression) + " is " + describe(plain(actual)) + ", expected " + describe(expected) +
                      (context.empty() ? "" : " [" + context + "]"));
    return false;
}

}  // namespace velk::wintest

#define VELK_TEST(name)                                                                                 \
    static void name();                                                                                 \
    [[maybe_unused]] static const bool name##_registered = ::velk::wintest::registerTest(#name, &name); \
    static void name()

// Both return whether the check held, so that a test can stop early when
// what follows would be meaningless.
#define CHECK(condition, context)                                                                                 \
    ((condition) ? true                                                                                           \
                 : (::velk::wintest::reportFailure(__FILE__, __LINE__,                                            \
                                                   std::string(#condition " does not hold [") + (context) + "]"), \
                    false))
#define CHECK_EQ(actual, expected, context) \
    ::velk::wintest::checkEqual(__FILE__, __LINE__, #actual, (actual), (expected), (context))
