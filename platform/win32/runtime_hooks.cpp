// Setup.exe is built without exceptions. libstdc++ would still reach for its
// throwing allocator and error hooks, and with them all of its unwinding code;
// these small stand-ins keep that out. Running out of memory, or a broken
// container invariant, ends the program either way.
#include <cstdlib>
#include <new>

#include "platform/win32/imported.h"

namespace {

// Each call of an import costs Setup.exe a relocation: the stand-ins share
// one call of each, out of line.
[[noreturn, gnu::noinline]] void endAbnormally() {
    std::abort();
}

}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
    if (void* block = operator new(size, std::nothrow)) return block;
    endAbnormally();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
// One line each: they are a table of stand-ins.
// clang-format off
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace std {
void __throw_bad_alloc() { endAbnormally(); }
void __throw_bad_array_new_length() { endAbnormally(); }
void __throw_length_error(const char*) { endAbnormally(); }
void __throw_logic_error(const char*) { endAbnormally(); }
void __throw_out_of_range(const char*) { endAbnormally(); }
void __throw_out_of_range_fmt(const char*, ...) { endAbnormally(); }
void __throw_invalid_argument(const char*) { endAbnormally(); }
// A failed container check: libstdc++'s own report brings its demangler along.
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept { endAbnormally(); }
// clang-format on
}  // namespace std

// The length of a text that is not known at build time the compiler asks of
// strlen and wcslen by name, past any declaration: these are the program's
// own, so that no import library's jump stub is ever called (imported.h).
extern "C" std::size_t strlen(const char* text) {
    const char* end = text;
    while (*end) ++end;
    return static_cast<std::size_t>(end - text);
}

extern "C" std::size_t wcslen(const wchar_t* text) {
    const wchar_t* end = text;
    while (*end) ++end;
    return static_cast<std::size_t>(end - text);
}
