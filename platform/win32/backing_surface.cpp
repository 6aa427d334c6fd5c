#include "platform/win32/backing_surface.h"

namespace velk::win32 {
namespace {

void fillRect(HDC dc, const RECT& rect, COLORREF colour) {
    // An opaque ExtTextOut fills a rectangle without making a brush.
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

bool BackingSurface::resize(int width, int height, COLORREF back) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (dc_.get() && width == width_ && height == height_) return true;
    MemoryDc dc;
    OwnedBitmap bitmap;
    {
        const WindowDc screen(nullptr);
        dc = MemoryDc(CreateCompatibleDC(screen.get()));
        bitmap = OwnedBitmap(CreateCompatibleBitmap(screen.get(), width, height));
    }
    if (!dc.get() || !bitmap.get()) return false;
    Selection selected(dc.get(), bitmap.get());
    const RECT all{0, 0, width, height};
    fillRect(dc.get(), all, back);
    copyTo(dc.get(), 0, 0, 0, 0, width_, height_);  // what the old surface holds, if any
    // The old ones go with the locals that they are swapped into.
    dc_ = std::move(dc);
    bitmap_ = std::move(bitmap);
    selected_ = std::move(selected);
    width_ = width;
    height_ = height;
    return true;
}

void BackingSurface::fill(const RECT& box, COLORREF colour) {
    if (dc_.get()) fillRect(dc_.get(), box, colour);
}

void BackingSurface::copyTo(HDC target, int targetX, int targetY, int x, int y, int width, int height) const {
    if (dc_.get()) BitBlt(target, targetX, targetY, width, height, dc_.get(), x, y, SRCCOPY);
}

}  // namespace velk::win32
