#include "platform/win32/form1_forms.h"

#include <algorithm>

#include "platform/win32/form1_window.h"
#include "platform/win32/message_box.h"
#include "platform/win32/program_end.h"
#include "platform/win32/utf.h"
#include "platform/win32/work_thread.h"
#include "platform/window_events.h"

namespace velk::win32 {

Twip Win32Forms::screenWidth() const {
    return window_.screenTwipsX(window_.metric(SM_CXSCREEN));
}

Twip Win32Forms::screenHeight() const {
    return window_.screenTwipsY(window_.metric(SM_CYSCREEN));
}

// Resize runs here, inside the call, hidden or not.
void Win32Forms::setWidth(Twip width) {
    window_.setOuterSize(window_.pixelsX(width), window_.outerSize().cy);
    formResized(*this);
}

void Win32Forms::setHeight(Twip height) {
    window_.setOuterSize(window_.outerSize().cx, window_.pixelsY(height));
    formResized(*this);
}

double Win32Forms::Width() const {
    return window_.twipsX(window_.outerSize().cx);
}

double Win32Forms::Height() const {
    return window_.twipsY(window_.outerSize().cy);
}

// A colour is laid out as COLORREF is: red in the low byte.
void Win32Forms::Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) {
    window_.fillBox(x1, y1, x2, y2, static_cast<COLORREF>(colour) & 0xFFFFFF);
}

// A screen reader announces each stage from the name change, and from the
// live region's change where the system has live regions (Windows 8 on;
// older ones ignore an event they do not know).
Result Win32Forms::setCaption(ControlId label, std::string_view text) {
    constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
    HWND target = window_.control(label);
    const std::wstring wide = wideFromUtf8(text);
    if (!SetWindowTextW(target, wide.c_str())) return false;
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, target, OBJID_WINDOW, CHILDID_SELF);
    NotifyWinEvent(kLiveRegionChanged, target, OBJID_CLIENT, CHILDID_SELF);
    return true;
}

Result Win32Forms::repaint(ControlId label) {
    HWND window = window_.control(label);
    const bool painted = InvalidateRect(window, nullptr, TRUE) && UpdateWindow(window);
    // Without one look at the queue wine keeps the first stage off the screen.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    return painted;
}

Maybe<std::string> Win32Forms::text(ControlId textBox) {
    HWND box = window_.control(textBox);
    const int length = GetWindowTextLengthW(box);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(box, wide.data(), length + 1);
    return utf8FromWide({wide.data(), static_cast<std::size_t>(std::clamp(got, 0, length))});
}

Result Win32Forms::keepAliveWhile(Work& work) {
    return win32::keepAliveWhile(window_, work);
}

Result Win32Forms::messageBox(std::string_view prompt, std::string_view title) {
    return showMessageBox(window_.hwnd(), prompt, title);
}

void Win32Forms::end(Outcome outcome) {
    endProgramNow(outcome);
}

}  // namespace velk::win32
