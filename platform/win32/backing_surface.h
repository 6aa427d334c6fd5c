#pragma once
#include <windows.h>

namespace velk::win32 {

// What is drawn on the window lives here, not on the screen, so it survives
// being covered and is there before the window is first shown. WM_PAINT only
// copies it out.
class BackingSurface {
public:
    BackingSurface() = default;
    ~BackingSurface();
    BackingSurface(const BackingSurface&) = delete;
    BackingSurface& operator=(const BackingSurface&) = delete;

    // Keeps what was drawn where the sizes overlap; new area shows `back`.
    [[nodiscard]] bool resize(int width, int height, COLORREF back);
    // Fills the pixels from (left, top) to (right, bottom), both included.
    void fill(int left, int top, int right, int bottom, COLORREF colour);
    // Copies the part at (x, y) onto `target` at (targetX, targetY).
    void copyTo(HDC target, int targetX, int targetY, int x, int y, int width, int height) const;

private:
    static void release(HDC dc, HBITMAP bitmap, HGDIOBJ original);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ original_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velk::win32
