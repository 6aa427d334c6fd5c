#include "platform/win32/dialog_font.h"

namespace velk::win32 {

// The stock font is made for the system's resolution, which need not be
// the window's; only its face and character set are taken.
HFONT dialogFont(int dpi) {
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return nullptr;
    font.lfHeight = -MulDiv(8, dpi, 72);
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}

}  // namespace velk::win32
