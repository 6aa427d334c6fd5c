#pragma once
#include <optional>

namespace velk {

// Whether an operation that can fail worked. The attribute sits on the type,
// not only on the functions: g++ then warns at every dropped result, also
// through the seam's base classes and on overrides that do not repeat it.
// A deliberate drop is spelled static_cast<void>(...) with its reason.
class [[nodiscard]] Result {
public:
    constexpr Result(bool worked) noexcept : worked_(worked) {}  // NOLINT: a step reads as its own test
    constexpr explicit operator bool() const noexcept { return worked_; }

private:
    bool worked_;
};

// What a question put to the system found: yes or no, and no where it
// could not tell.
class [[nodiscard]] Finding {
public:
    constexpr Finding(bool yes) noexcept : yes_(yes) {}  // NOLINT: a check reads as its own answer
    constexpr explicit operator bool() const noexcept { return yes_; }

private:
    bool yes_;
};

// A value, or nothing when the operation that gives it failed.
template <class T>
class [[nodiscard]] Maybe : public std::optional<T> {
public:
    using std::optional<T>::optional;
};

}  // namespace velk
