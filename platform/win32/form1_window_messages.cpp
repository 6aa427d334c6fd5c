#include "platform/win32/form1_window.h"

#include <utility>

#include "platform/win32/window_messages.h"
#include "platform/window_events.h"

namespace velk::win32 {

LRESULT CALLBACK Form1Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT Form1Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: command(LOWORD(wParam), HIWORD(wParam)); return 0;
        case DM_GETDEFID:
            // The dialog keys ask this for Enter outside a button.
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case kDefaultFollowsFocus: defaultFollowsFocus(); return 0;
        case WM_ACTIVATE:
            // Windows leaves the focus nowhere after a message box; keep it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(window_, focus)) savedFocus_ = focus;
            } else {
                SetFocus(savedFocus_ ? savedFocus_ : control(layout_.firstFocus));
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            if (isLabel(reinterpret_cast<HWND>(lParam)))
                return labelColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
            break;
        case WM_SIZE:
            if (wParam == SIZE_RESTORED) keepOuterSize();
            break;
        case kRestoreOuterSize: restoreOuterSize(); return 0;
        case WM_ERASEBKGND: return 1;  // the surface covers the whole client area
        case WM_PAINT: paint(); return 0;
        case WM_PRINTCLIENT: {
            // Themed buttons ask for what lies behind their corners.
            const RECT area = clientArea(window_);
            surface_.copyTo(reinterpret_cast<HDC>(wParam), 0, 0, 0, 0, area.right, area.bottom);
            return 0;
        }
        case WM_CLOSE:
            if (!working_) closeRequested(forms_);
            return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// A click while the work runs can only come from outside the queue's input
// (a screen reader's press): it does nothing then, like any other input.
void Form1Window::command(int id, int notification) {
    if (notification == BN_CLICKED && working_) return;
    if (notification == BN_CLICKED && id == IDOK) {
        buttonPressed(forms_, files_, layout_.defaultButton);
    } else if (notification == BN_CLICKED && id == IDCANCEL) {
        buttonPressed(forms_, files_, layout_.cancelButton);
    } else if ((notification == BN_SETFOCUS && (id == IDOK || id == IDCANCEL)) || notification == EN_SETFOCUS) {
        PostMessageW(window_, kDefaultFollowsFocus, 0, 0);
    }
}

// Enter presses a focused button, and the folder box's Enter presses Install:
// the dialog keys press whichever button has the default style, so that style
// follows the focus. It moves from a posted message once the focus change is
// over: moved inside the notification it does not stick under wine, and Enter
// on a focused Cancel would press Install.
void Form1Window::defaultFollowsFocus() {
    HWND plain = control(layout_.cancelButton);
    HWND chosen = control(layout_.defaultButton);
    if (GetFocus() == plain) std::swap(plain, chosen);
    SendMessageW(plain, BM_SETSTYLE, BS_PUSHBUTTON | BS_NOTIFY, TRUE);
    SendMessageW(chosen, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_NOTIFY, TRUE);
}

// Labels are transparent over the bands: the surface behind a label is put
// into its own drawing first, so a new text never shows over the old one.
LRESULT Form1Window::labelColours(HDC dc, HWND label) {
    const RECT area = clientArea(label);
    POINT origin{0, 0};
    MapWindowPoints(label, window_, &origin, 1);
    surface_.copyTo(dc, 0, 0, origin.x, origin.y, area.right, area.bottom);
    SetTextColor(dc, static_cast<COLORREF>(layout_.labelForeColour));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void Form1Window::paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    const RECT& area = paint.rcPaint;
    surface_.copyTo(dc, area.left, area.top, area.left, area.top, area.right - area.left, area.bottom - area.top);
    EndPaint(window_, &paint);
}

}  // namespace velk::win32
