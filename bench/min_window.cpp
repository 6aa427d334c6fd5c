// The reference for Setup.exe: a minimal Win32 window with the same six
// controls, sized to the screen and painted with the same bands, built with
// the same compiler and flags, without any of the program's own parts.
#include <windows.h>

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            // Rounded up so that 63 bands reach the bottom edge: a client area 1080 high gives 18,
            // and 63 times 18 is 1134, the excess being clipped.
            const int bandHeight = (client.bottom + 62) / 63;
            for (int band = 0; band < 63; ++band) {
                // Falls by 4 a band, from 255 at the top to 7 at band 62.
                const int blue = 255 - 4 * band > 0 ? 255 - 4 * band : 0;
                SetBkColor(dc, RGB(0, 0, blue));
                const RECT box{0, band * bandHeight, client.right, (band + 1) * bandHeight};
                // With ETO_OPAQUE and no text this only fills the box with the background colour,
                // so no brush has to be made and freed for a band.
                ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            // The empty brush and the transparent text leave the bands visible behind the labels.
            // A stock object needs no freeing.
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        case WM_COMMAND:
            // IDCANCEL comes from the Cancel button and, through IsDialogMessageW, from Esc.
            // Install has no effect here.
            if (LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

extern "C" void minWindowEntry() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The background brush stays null, so nothing is erased before WM_PAINT covers the client
    // area.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"MinWindow";
    RegisterClassW(&windowClass);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(0, L"MinWindow", L"Upgrade Velk", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, width,
                                  height, nullptr, nullptr, instance, nullptr);
    struct Child {
        const wchar_t* kind;
        const wchar_t* text;
        DWORD style;
        int x, y, w, h, id;
    };
    // In pixels, at 15 twips each from the program's own layout: the folder box's left of 4800
    // becomes 320, its width of 3135 becomes 209.
    const Child children[] = {
        {L"STATIC", L"This is a very stripped down install program to keep the size minimal.", 0, 0, 0, 513, 73, 0},
        {L"STATIC", L"Please enter the name of the folder in which Velk 3.x is installed.", 0, 0, 80, 313, 41, 0},
        {L"EDIT", L"C:\\Program Files\\Velk\\", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 320, 80, 209, 25, 0},
        {L"BUTTON", L"<<  &Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 112, 129, 33, IDCANCEL},
        {L"BUTTON", L"&Install    >>", WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 112, 137, 33, IDOK},
        {L"STATIC", L"Ready to begin", 0, 312, 112, 217, 25, 0},
    };
    for (const Child& child : children)
        CreateWindowExW(0, child.kind, child.text, WS_CHILD | WS_VISIBLE | child.style, child.x, child.y, child.w,
                        child.h, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(child.id)), instance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    // Ends on 0, which is WM_QUIT, and on -1, which is an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Esc and the access keys are dealt with here; a message it has taken must not be
        // dispatched a second time.
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ExitProcess(0);
}
