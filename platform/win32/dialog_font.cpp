#include "platform/win32/dialog_font.h"

namespace velk::win32 {
namespace {

HFONT fontOf(const wchar_t* face, int em) {
    return CreateFontW(-em, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

}  // namespace

// A bitmap face at an em height that it lacks comes out at a size beside it;
// the font mapper's answer tells. Every call here copes with a null handle.
HFONT dialogFont(int dpi) {
    const int em = MulDiv(8, dpi, 72);
    HFONT font = fontOf(L"MS Sans Serif", em);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics;
    const bool hasSize = GetTextMetricsW(screen, &metrics) && !(metrics.tmPitchAndFamily & TMPF_VECTOR) &&
                         metrics.tmHeight - metrics.tmInternalLeading == em;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    if (hasSize) return font;
    DeleteObject(font);
    return fontOf(L"Tahoma", em);
}

}  // namespace velk::win32
