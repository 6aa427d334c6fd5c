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

// A value, or nothing when the operation that gives it failed.
template <class T>
class [[nodiscard]] Maybe : public std::optional<T> {
public:
    using std::optional<T>::optional;
};

}  // namespace velk
