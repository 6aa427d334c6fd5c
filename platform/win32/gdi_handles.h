#pragma once
#include <windows.h>

#include <utility>

namespace velk::win32 {

// GDI's handles, each given back by its destructor. All inline: each is a
// call or two that the code would make by hand anyway.

// A window's device context (the screen's for a null window), released.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// How an owned handle goes: a memory device context by DeleteDC, every
// other GDI object (font, bitmap, brush) by DeleteObject.
inline void destroy(HDC dc) {
    DeleteDC(dc);
}
inline void destroy(HGDIOBJ object) {
    DeleteObject(object);
}

// A GDI handle that is ours to delete.
template <class Handle>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) {}
    ~Owned() {
        if (handle_) destroy(handle_);
    }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }

    Handle get() const { return handle_; }
    // Hands the handle to the caller, who deletes it.
    Handle release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

using MemoryDc = Owned<HDC>;  // from CreateCompatibleDC
using OwnedFont = Owned<HFONT>;
using OwnedBitmap = Owned<HBITMAP>;

// An object selected into a device context; the one it replaced goes back
// in when this ends, so that neither is deleted while selected.
class Selection {
public:
    Selection() = default;
    // A null DC or object selects nothing, and so restores nothing.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selection(Selection&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
    Selection& operator=(Selection&& other) noexcept {
        std::swap(dc_, other.dc_);
        std::swap(previous_, other.previous_);
        return *this;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace velk::win32
