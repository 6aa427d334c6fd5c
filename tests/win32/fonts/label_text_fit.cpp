// Measures, with Windows' own text layout, how Setup.exe's dialog font lays
// out the long labels, as their static controls wrap them, at 96 and 120 dpi:
// Label2 must show its whole text inside its box, the font must be 8 points.
// Label4 is measured against the room above the buttons that cover its
// lowest part and reported with the width its text needs for that room.
// Its fit is not required here: the font that Windows maps the dialog font
// to lays it out in two lines, but wine maps it to Tahoma, or, where wine's
// own fonts are not found, to a fallback, and neither does at 96 dpi.
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/form1_layout.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/utf.h"

namespace {

using velk::ControlId;
using velk::layoutOf;

struct Room {
    ControlId label;
    int heightTwips;  // what the text may take from the label's top
    bool required;
};

int pixels(int twips, int dpi) {
    return MulDiv(twips, dpi, 1440);
}

int heightAt(HDC dc, const std::wstring& text, int width) {
    RECT box{0, 0, width, 0};
    // As a SS_LEFT | SS_NOPREFIX static lays its text out.
    DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
    return static_cast<int>(box.bottom);
}

int widthNeeded(HDC dc, const std::wstring& text, int height) {
    for (int width = 1; width < 4000; ++width)
        if (heightAt(dc, text, width) <= height) return width;
    return -1;
}

bool measureAt(int dpi, std::initializer_list<Room> rooms) {
    HFONT font = velk::win32::dialogFont(dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!font || !dc) {
        std::printf("FAILED: no dialog font at %d dpi\n", dpi);
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line = static_cast<int>(metrics.tmHeight);
    // The em height, without the internal leading, is the point size.
    const int em = line - static_cast<int>(metrics.tmInternalLeading);
    bool passed = em >= MulDiv(8, dpi, 72);
    std::printf("%d dpi: %s, em %d px (8 pt is %d px), line %d px%s\n", dpi, velk::win32::utf8FromWide(face).c_str(),
                em, MulDiv(8, dpi, 72), line, passed ? "" : "  FAILED: smaller than 8 points");
    for (const Room& room : rooms) {
        const velk::ControlLayout& layout = layoutOf(room.label);
        const std::wstring text = velk::win32::wideFromUtf8(layout.text);
        const int width = pixels(layout.width, dpi);
        const int height = heightAt(dc, text, width);
        const int roomPx = pixels(room.heightTwips, dpi);
        const bool fits = height <= roomPx;
        std::printf("  %.*s: %d lines, %d px high of %d px at %d px wide", static_cast<int>(layout.name.size()),
                    layout.name.data(), line > 0 ? height / line : 0, height, roomPx, width);
        if (fits)
            std::printf(", fits\n");
        else
            std::printf(", cut: needs %d px wide%s\n", widthNeeded(dc, text, roomPx), room.required ? "  FAILED" : "");
        passed = passed && (fits || !room.required);
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return passed;
}

}  // namespace

int main() {
    const Room intro{ControlId::Label2, layoutOf(ControlId::Label2).height, true};
    const Room instruction{ControlId::Label4, layoutOf(ControlId::Command1).top - layoutOf(ControlId::Label4).top,
                           false};
    bool passed = true;
    for (int dpi : {96, 120}) passed = measureAt(dpi, {intro, instruction}) && passed;
    std::printf(passed ? "passed\n" : "FAILED\n");
    return passed ? 0 : 1;
}
