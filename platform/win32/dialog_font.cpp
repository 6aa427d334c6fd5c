#include "platform/win32/dialog_font.h"

#include "platform/win32/gdi_handles.h"

namespace velk::win32 {
namespace {

HFONT fontOf(const wchar_t* face, int em) {
    return CreateFontW(-em, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

// A bitmap face at an em height that it lacks comes out at a size beside it;
// the font mapper's answer tells. Every call here copes with a null handle.
// Measured in a scope of its own, so that the screen goes back on one path.
bool hasSize(HFONT font, int em) {
    TEXTMETRICW metrics;
    bool measured;
    {
        const WindowDc screen(nullptr);
        const Selection selected(screen.get(), font);
        measured = GetTextMetricsW(screen.get(), &metrics);
    }
    return measured && !(metrics.tmPitchAndFamily & TMPF_VECTOR) && metrics.tmHeight - metrics.tmInternalLeading == em;
}

}  // namespace

HFONT dialogFont(int dpi) {
    const int em = MulDiv(8, dpi, 72);
    OwnedFont font(fontOf(L"MS Sans Serif", em));
    if (hasSize(font.get(), em)) return font.release();
    return fontOf(L"Tahoma", em);
}

}  // namespace velk::win32
