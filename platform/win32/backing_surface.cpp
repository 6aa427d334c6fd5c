#include "platform/win32/backing_surface.h"

namespace velk::win32 {
namespace {

void fillRect(HDC dc, const RECT& rect, COLORREF colour) {
    // An opaque ExtTextOut fills a rectangle without making a brush.
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

BackingSurface::~BackingSurface() {
    release(dc_, bitmap_, original_);
}

// A DC given back with its bitmap; either may be missing after a failure.
void BackingSurface::release(HDC dc, HBITMAP bitmap, HGDIOBJ original) {
    if (dc && original) SelectObject(dc, original);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
}

bool BackingSurface::resize(int width, int height, COLORREF back) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (dc_ && width == width_ && height == height_) return true;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) {
        release(dc, bitmap, nullptr);
        return false;
    }
    HGDIOBJ original = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    fillRect(dc, all, back);
    if (dc_) BitBlt(dc, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
    release(dc_, bitmap_, original_);
    dc_ = dc;
    bitmap_ = bitmap;
    original_ = original;
    width_ = width;
    height_ = height;
    return true;
}

void BackingSurface::fill(int left, int top, int right, int bottom, COLORREF colour) {
    if (!dc_) return;
    const RECT box{left, top, right + 1, bottom + 1};
    fillRect(dc_, box, colour);
}

void BackingSurface::copyTo(HDC target, int targetX, int targetY, int x, int y, int width, int height) const {
    if (dc_) BitBlt(target, targetX, targetY, width, height, dc_, x, y, SRCCOPY);
}

}  // namespace velk::win32
