#include "platform/win32/form_window.h"

#include <algorithm>

#include "app/form1_events.h"
#include "app/form1_layout.h"
#include "paint/form1_resize.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/utf.h"

namespace velk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VelkSetupForm1";
constexpr WORD kIconGroup = 1;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// Install and Cancel carry the ids that the dialog keys send.
int controlIdOf(const ControlLayout& layout) {
    if (layout.id == kForm1.defaultButton) return IDOK;
    if (layout.id == kForm1.cancelButton) return IDCANCEL;
    return 100 + static_cast<int>(layout.id);
}

struct NativeKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

NativeKind nativeKindOf(const ControlLayout& layout) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (layout.kind) {
        case ControlKind::Label:
            // SS_LEFT wraps at words and clips; labels hold no access keys.
            return {L"STATIC", kChild | SS_LEFT | SS_NOPREFIX, 0};
        case ControlKind::TextBox: return {L"EDIT", kChild | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::CommandButton: {
            // BS_NOTIFY so that focus changes reach the window.
            const DWORD type = layout.id == kForm1.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            return {L"BUTTON", kChild | WS_TABSTOP | BS_NOTIFY | type, 0};
        }
    }
    return {L"STATIC", kChild, 0};
}

void resolutionOf(HWND window, int& dpiX, int& dpiY) {
    HDC dc = GetDC(window);
    if (!dc) return;
    dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    if (dpiX <= 0) dpiX = 96;
    if (dpiY <= 0) dpiY = 96;
}

}  // namespace

FormWindow::~FormWindow() {
    if (font_) DeleteObject(font_);
}

bool FormWindow::registerClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &FormWindow::procedure;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                        0));
    return RegisterClassExW(&windowClass) != 0;
}

bool FormWindow::create() {
    if (!registerClass()) return false;
    resolutionOf(nullptr, dpiX_, dpiY_);
    const Rect& client = kForm1.client;
    RECT outer{pixelsX(client.left), pixelsY(client.top), pixelsX(client.left + client.width),
               pixelsY(client.top + client.height)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const std::wstring caption = wideFromUtf8(kForm1.caption);
    window_ = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_, this);
    if (!window_) return false;
    resolutionOf(window_, dpiX_, dpiY_);
    font_ = dialogFont(dpiY_);
    return createControls() && fitSurface();
}

// New area shows the form's back colour until it is painted.
bool FormWindow::fitSurface() {
    RECT area{};
    GetClientRect(window_, &area);
    return surface_.resize(area.right, area.bottom, static_cast<COLORREF>(kForm1.backColour));
}

// In tab order, which is also the order of the dialog keys' tab walk and of
// stacking: the lowest part of Label4 lies under the buttons, and Label4
// comes right before the folder box that it names for screen readers.
bool FormWindow::createControls() {
    for (int tab = 0; tab < static_cast<int>(kForm1.controls.size()); ++tab) {
        for (const ControlLayout& layout : kForm1.controls) {
            if (layout.tabIndex == tab && !createControl(layout)) return false;
        }
    }
    return true;
}

bool FormWindow::createControl(const ControlLayout& layout) {
    const NativeKind native = nativeKindOf(layout);
    const std::wstring text = wideFromUtf8(layout.text);
    HWND created = CreateWindowExW(native.exStyle, native.className, text.c_str(), native.style, pixelsX(layout.left),
                                   pixelsY(layout.top), pixelsX(layout.width), pixelsY(layout.height), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlIdOf(layout))), instance_,
                                   nullptr);
    if (!created) return false;
    if (font_) SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (layout.kind == ControlKind::TextBox) SendMessageW(created, EM_SETLIMITTEXT, 0, 0);
    controls_[static_cast<std::size_t>(layout.id)] = created;
    return true;
}

int FormWindow::run() {
    Form1_Load(*this);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetFocus(control(ControlId::Command1));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

Twip FormWindow::screenWidth() const {
    return MulDiv(GetSystemMetrics(SM_CXSCREEN), 1440, dpiX_);
}

Twip FormWindow::screenHeight() const {
    return MulDiv(GetSystemMetrics(SM_CYSCREEN), 1440, dpiY_);
}

SIZE FormWindow::outerSize() const {
    RECT outer{};
    GetWindowRect(window_, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void FormWindow::setWidth(Twip width) {
    setOuterSize(pixelsX(width), outerSize().cy);
}

void FormWindow::setHeight(Twip height) {
    setOuterSize(outerSize().cx, pixelsY(height));
}

// Resize runs here, inside the call, hidden or not.
void FormWindow::setOuterSize(int width, int height) {
    asked_ = {width, height};
    resizeTo(asked_);
    // A surface that cannot take the new size keeps its old one and what it
    // shows: the window still paints, at worst a band too few.
    static_cast<void>(fitSurface());
    Form1_Resize(*this);
}

void FormWindow::resizeTo(SIZE outer) {
    settingSize_ = true;
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settingSize_ = false;
}

bool FormWindow::atAskedSize() const {
    const SIZE outer = outerSize();
    return outer.cx == asked_.cx && outer.cy == asked_.cy;
}

// The dialog frame lets no user resize the window, yet under wine it can
// shrink back to a size from before it was shown: a window manager slow to
// carry out the resizes that Load made while the window was hidden reports
// them after the window is mapped, and wine takes those stale reports for
// the window manager's word. The size goes back from a posted message, as a
// resize made while wine handles such a report never reaches the screen, and
// a bounded number of times, so as not to fight a window manager that insists;
// on a busy desktop the start alone can take two of them.
void FormWindow::keepOuterSize() {
    if (!settingSize_ && asked_.cx != 0 && !atAskedSize()) PostMessageW(window_, kRestoreOuterSize, 0, 0);
}

void FormWindow::restoreOuterSize() {
    if (sizeRestoresLeft_ == 0 || atAskedSize()) return;
    --sizeRestoresLeft_;
    resizeTo(asked_);
}

double FormWindow::Width() const {
    return twipsX(outerSize().cx);
}

double FormWindow::Height() const {
    return twipsY(outerSize().cy);
}

// A colour is laid out as COLORREF is: red in the low byte.
void FormWindow::Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) {
    const int left = pixelsX(std::min(x1, x2));
    const int right = pixelsX(std::max(x1, x2));
    const int top = pixelsY(std::min(y1, y2));
    const int bottom = pixelsY(std::max(y1, y2));
    surface_.fill(left, top, right, bottom, static_cast<COLORREF>(colour) & 0xFFFFFF);
    const RECT changed{left, top, right + 1, bottom + 1};
    // The labels show the surface behind their text, so they repaint too.
    RedrawWindow(window_, &changed, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// A screen reader announces each stage from the name change.
Result FormWindow::setCaption(ControlId label, std::string_view text) {
    const std::wstring wide = wideFromUtf8(text);
    if (!SetWindowTextW(control(label), wide.c_str())) return false;
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control(label), OBJID_WINDOW, CHILDID_SELF);
    return true;
}

Result FormWindow::repaint(ControlId label) {
    HWND window = control(label);
    const bool painted = InvalidateRect(window, nullptr, TRUE) && UpdateWindow(window);
    // Without one look at the queue wine keeps the first stage off the screen.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    return painted;
}

Maybe<std::string> FormWindow::text(ControlId textBox) {
    HWND box = control(textBox);
    const int length = GetWindowTextLengthW(box);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(box, wide.data(), length + 1);
    wide.erase(static_cast<std::size_t>(std::clamp(got, 0, length)));
    return utf8FromWide(wide);
}

// Owned by the window, so the window takes no input while the box shows.
// The install does not look at the queue while it runs, so what the user
// pressed or clicked meanwhile waits there and would act on the box the
// moment it shows (an Escape during a long copy closing the box of a
// completed install unseen): it goes first, and only what comes after the
// box appears acts on it.
Result FormWindow::messageBox(std::string_view prompt, std::string_view title) {
    static constexpr UINT kInput[][2] = {
        {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
    MSG queued;
    for (const auto& range : kInput)
        while (PeekMessageW(&queued, nullptr, range[0], range[1], PM_REMOVE)) {
        }
    const std::wstring widePrompt = wideFromUtf8(prompt);
    const std::wstring wideTitle = wideFromUtf8(title);
    return MessageBoxW(window_, widePrompt.c_str(), wideTitle.c_str(), MB_OK) != 0;
}

void FormWindow::end(Outcome outcome) {
    ExitProcess(exitStatusOf(outcome));
}

bool FormWindow::isLabel(HWND window) const {
    for (const ControlLayout& layout : kForm1.controls)
        if (layout.kind == ControlKind::Label && control(layout.id) == window) return true;
    return false;
}

}  // namespace velk::win32
