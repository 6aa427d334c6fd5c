// Measures, with Windows' own text layout, how Setup.exe's dialog font lays
// out the long labels, as their static controls wrap them, at the system's
// resolution, which is the window's: the font must be 8 points or more, and
// of the faces the window asks for (any other is a fallback that no
// Windows shows), Label2 must show its whole text inside its box, and
// Label4 above the buttons, which cover the lowest part of its box.
// Which sizes a bitmap face has depends on the system's resolution, as
// Windows installs the face's files for it, so each resolution is measured
// in a run of its own:
//     win32_label_text_fit.exe DPI   (fails unless the system is at DPI)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <string>

#include "app/form1_layout.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/utf.h"

namespace {

using velk::ControlId;
using velk::kForm1;

struct Room {
    ControlId label;
    int heightTwips;  // what the text may take from the label's top
};

int pixels(int twips, int dpi) {
    return MulDiv(twips, dpi, velk::kTwipsPerInch);
}

int heightAt(HDC dc, const std::wstring& text, int width) {
    RECT box{0, 0, width, 0};
    // As a SS_LEFT | SS_NOPREFIX static lays its text out.
    DrawTextW(dc, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
    return static_cast<int>(box.bottom);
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
    const bool known = std::wcscmp(face, L"MS Sans Serif") == 0 || std::wcscmp(face, L"Tahoma") == 0;
    bool passed = em >= MulDiv(8, dpi, 72) && known;
    std::printf("%d dpi: %s, em %d px (8 pt is %d px), line %d px%s%s\n", dpi, velk::win32::utf8FromWide(face).c_str(),
                em, MulDiv(8, dpi, 72), line, em >= MulDiv(8, dpi, 72) ? "" : "  FAILED: smaller than 8 points",
                known ? "" : "  FAILED: a fallback face (are wine's own fonts in the prefix?)");
    for (const Room& room : rooms) {
        const velk::ControlLayout& layout = kForm1.control(room.label);
        const std::wstring text = velk::win32::wideFromUtf8(layout.text);
        const int width = pixels(layout.width, dpi);
        const int height = heightAt(dc, text, width);
        const int roomPx = pixels(room.heightTwips, dpi);
        const bool fits = height <= roomPx;
        std::printf("  %.*s: %d lines, %d px high of %d px at %d px wide, %s\n", static_cast<int>(layout.name.size()),
                    layout.name.data(), line > 0 ? height / line : 0, height, roomPx, width,
                    fits ? "fits" : "cut  FAILED");
        passed = passed && fits;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return passed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: win32_label_text_fit.exe DPI\n");
        return 2;
    }
    const int wanted = std::atoi(argv[1]);
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    if (dpi != wanted) {
        std::printf("FAILED: the system is at %d dpi, not %d\n", dpi, wanted);
        return 1;
    }
    const Room intro{ControlId::Label2, kForm1.control(ControlId::Label2).height};
    const Room instruction{ControlId::Label4,
                           kForm1.control(ControlId::Command1).top - kForm1.control(ControlId::Label4).top};
    const bool passed = measureAt(dpi, {intro, instruction});
    std::printf(passed ? "passed\n" : "FAILED\n");
    return passed ? 0 : 1;
}
