#pragma once
#include <windows.h>

#include "platform/win32/gdi_handles.h"

namespace velk::win32 {

// What is drawn on the window lives here, not on the screen, so it survives
// being covered and is there before the window is first shown. WM_PAINT only
// copies it out.
class BackingSurface {
public:
    // Keeps what was drawn where the sizes overlap; new area shows `back`.
    [[nodiscard]] bool resize(int width, int height, COLORREF back);
    // Fills the pixels of `box`, its right and bottom edges left out.
    void fill(const RECT& box, COLORREF colour);
    // Copies the part at (x, y) onto `target` at (targetX, targetY).
    void copyTo(HDC target, int targetX, int targetY, int x, int y, int width, int height) const;

private:
    // In the order they are made: the bitmap leaves the DC before either goes.
    MemoryDc dc_;
    OwnedBitmap bitmap_;
    Selection selected_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velk::win32
