// Setup.exe's window: Form1 on the Win32 API, from the same layout and
// reporting the same events as the Qt window (platform/qt/form1_window.cpp).
//
// It also holds what on Qt Form1Program holds: it owns its Win32Forms and
// keeps the FileSystem& only to pass both on to the events; and it reports
// the clicks of the default and cancel buttons alone (command), so a third
// button would be silent here, where the Qt window reports every button.
//
// What it does that the Qt window does not:
// - puts its outer size back when wine shrinks it to a stale size after the
//   first showing (Form1Window::keepOuterSize, restoreOuterSize);
// - moves the default style after the focus, so that Enter presses the
//   focused button (form1_window_messages.cpp: defaultFollowsFocus);
// - paints the labels itself over the bands, and what themed buttons show
//   behind their corners (labelColours; handleMessage: WM_PRINTCLIENT);
// - starts without the C runtime (program_entry.cpp, runtime_hooks.cpp).
//
// Behaviours of the window system it works around:
// - wine takes a window manager's late resize reports for the user's
//   (keepOuterSize);
// - Windows leaves the focus nowhere after a message box (handleMessage:
//   WM_ACTIVATE);
// - under wine a default style moved inside the focus notification does not
//   stick (command, defaultFollowsFocus);
// - wine keeps the first stage off the screen until the queue is looked at
//   (form1_forms.cpp: Win32Forms::repaint);
// - input that arrived while the install ran would act on the next box at
//   once (message_box.cpp: showMessageBox);
// - in its file system: wine's DeleteFileW on a Unix link removes the file
//   it names (win32_file_system.cpp: removeFile), wine opens a Unix link as
//   that file (isPlainFileAt, openSource), and wine opens a device name as a
//   folder (holdFolder).
#include "platform/win32/form1_window.h"

#include <algorithm>

#include "platform/win32/dialog_font.h"
#include "platform/win32/live_region.h"
#include "platform/win32/program_end.h"
#include "platform/win32/utf.h"
#include "platform/win32/window_messages.h"
#include "platform/window_events.h"

namespace velk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"VelkSetupForm1";
constexpr WORD kIconGroup = 1;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// The native control of each kind, by ControlKind's value. A table read
// through a register, rather than a branch for each kind: Setup.exe then
// takes one relocation for the three class names, where it took three.
struct NativeKind {
    wchar_t className[7];
    DWORD style;
    DWORD exStyle;
};
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr NativeKind kNativeKinds[] = {
    // SS_LEFT wraps at words and clips; labels hold no access keys.
    {L"STATIC", kChild | SS_LEFT | SS_NOPREFIX, 0},
    {L"EDIT", kChild | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    // BS_NOTIFY so that focus changes reach the window.
    {L"BUTTON", kChild | WS_TABSTOP | BS_NOTIFY | BS_PUSHBUTTON, 0},
};
static_assert(static_cast<int>(ControlKind::Label) == 0 && static_cast<int>(ControlKind::TextBox) == 1 &&
              static_cast<int>(ControlKind::CommandButton) == 2);

const NativeKind& nativeKindOf(ControlKind kind) {
    const NativeKind* table = kNativeKinds;
    asm("" : "+r"(table));
    return table[static_cast<int>(kind)];
}

// A dialog frame, with the boxes that the layout asks for.
DWORD styleOf(const FormLayout& layout) {
    // Multiplied rather than tested: the branches would cost Setup.exe 32
    // bytes of code, and a new block of it.
    return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DWORD{layout.minButton} * WS_MINIMIZEBOX |
           DWORD{layout.maxButton} * WS_MAXIMIZEBOX;
}

// Install and Cancel carry the ids that the dialog keys send.
int controlIdOf(const FormLayout& layout, const ControlLayout& control) {
    if (control.id == layout.defaultButton) return IDOK;
    if (control.id == layout.cancelButton) return IDCANCEL;
    return 100 + static_cast<int>(control.id);
}

void resolutionOf(HWND window, int& dpiX, int& dpiY) {
    const WindowDc dc(window);
    if (!dc.get()) return;
    dpiX = GetDeviceCaps(dc.get(), LOGPIXELSX);
    dpiY = GetDeviceCaps(dc.get(), LOGPIXELSY);
    if (dpiX <= 0) dpiX = 96;
    if (dpiY <= 0) dpiY = 96;
}

}  // namespace

ATOM Form1Window::registerClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Form1Window::procedure;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    // LR_DEFAULTSIZE with no size is the SM_CXICON by SM_CYICON icon.
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, metric(SM_CXSMICON), metric(SM_CYSMICON), 0));
    return RegisterClassExW(&windowClass);
}

bool Form1Window::create() {
    // The window names its class by the atom, not by the name again: one
    // address fewer for Setup.exe to relocate.
    const ATOM windowClass = registerClass();
    if (!windowClass) return false;
    resolutionOf(nullptr, dpiX_, dpiY_);
    const Rect& client = layout_.client;
    RECT outer{pixelsX(client.left), pixelsY(client.top), pixelsX(client.left + client.width),
               pixelsY(client.top + client.height)};
    const DWORD style = styleOf(layout_);
    AdjustWindowRectEx(&outer, style, FALSE, kExStyle);
    const std::wstring caption = wideFromUtf8(layout_.caption);
    window_ = CreateWindowExW(kExStyle, MAKEINTATOM(windowClass), caption.c_str(), style, outer.left, outer.top,
                              outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance_, this);
    if (!window_) return false;
    resolutionOf(window_, dpiX_, dpiY_);
    font_ = OwnedFont(dialogFont(dpiY_));
    if (!createControls()) return false;
    if (IAccPropServices* services = annotationServices()) markPoliteLiveRegion(*services, control(layout_.statusLine));
    return fitSurface();
}

// New area shows the form's back colour until it is painted.
bool Form1Window::fitSurface() {
    const RECT area = clientArea(window_);
    return surface_.resize(area.right, area.bottom, static_cast<COLORREF>(layout_.backColour));
}

// Win32 stacks each new child under the ones before it (Qt over them), and
// the dialog keys' tab walk goes down that stack: created in tab order, the
// labels with their high tab indices lie under the buttons (Label4's lowest
// part among them). A label that names a control comes right before it,
// which is how screen readers find the name.
bool Form1Window::createControls() {
    for (int tab = 0; tab < static_cast<int>(kControlCount); ++tab) {
        for (const ControlLayout& control : layout_.controls) {
            if (control.tabIndex != tab || control.id == layout_.namingLabel) continue;
            if (control.id == layout_.namedControl && !createControl(layout_.control(layout_.namingLabel)))
                return false;
            if (!createControl(control)) return false;
        }
    }
    return true;
}

bool Form1Window::createControl(const ControlLayout& control) {
    const NativeKind& native = nativeKindOf(control.kind);
    const bool isDefault = control.kind == ControlKind::CommandButton && control.id == layout_.defaultButton;
    const DWORD style = native.style | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    const std::wstring text = wideFromUtf8(control.text);
    HWND created = CreateWindowExW(native.exStyle, native.className, text.c_str(), style, pixelsX(control.left),
                                   pixelsY(control.top), pixelsX(control.width), pixelsY(control.height), window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlIdOf(layout_, control))),
                                   instance_, nullptr);
    if (!created) return false;
    if (font_.get()) SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    if (control.kind == ControlKind::TextBox) SendMessageW(created, EM_SETLIMITTEXT, 0, 0);
    controls_[static_cast<std::size_t>(control.id)] = created;
    return true;
}

void Form1Window::run() {
    formLoaded(forms_);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetFocus(control(layout_.firstFocus));
    for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;) {
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    endProgramNow(kOutcomeOfQueueEnd);  // every other end is the program's own
}

SIZE Form1Window::outerSize() const {
    RECT outer{};
    GetWindowRect(window_, &outer);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void Form1Window::setOuterSize(int width, int height) {
    asked_ = {width, height};
    resizeTo(asked_);
    // A surface that cannot take the new size keeps its old one and what it
    // shows: the window still paints, at worst a band too few.
    static_cast<void>(fitSurface());
}

void Form1Window::resizeTo(SIZE outer) {
    settingSize_ = true;
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    settingSize_ = false;
}

bool Form1Window::atAskedSize() const {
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
void Form1Window::keepOuterSize() {
    if (!settingSize_ && asked_.cx != 0 && !atAskedSize()) PostMessageW(window_, kRestoreOuterSize, 0, 0);
}

void Form1Window::restoreOuterSize() {
    if (sizeRestoresLeft_ == 0 || atAskedSize()) return;
    --sizeRestoresLeft_;
    resizeTo(asked_);
}

void Form1Window::fillBox(Twip x1, Twip y1, Twip x2, Twip y2, COLORREF colour) {
    // Scaling keeps the order (the resolution is positive), so the corners
    // are scaled first and ordered after: four conversions on one path.
    int left = pixelsX(x1);
    int right = pixelsX(x2);
    int top = pixelsY(y1);
    int bottom = pixelsY(y2);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // Both corners' pixels are the box's, so the edges go one past them.
    const RECT box{left, top, right + 1, bottom + 1};
    surface_.fill(box, colour);
    // The labels show the surface behind their text, so they repaint too.
    RedrawWindow(window_, &box, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool Form1Window::isLabel(HWND window) const {
    bool label = false;
    for (const ControlLayout& control : layout_.controls)
        label |= control.kind == ControlKind::Label && this->control(control.id) == window;
    return label;
}

}  // namespace velk::win32
