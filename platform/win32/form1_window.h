#pragma once
#include <windows.h>

#include <array>

#include "platform/file_system.h"
#include "platform/form_layout.h"
#include "platform/win32/backing_surface.h"
#include "platform/win32/form1_forms.h"
#include "platform/win32/gdi_handles.h"

namespace velk::win32 {

// Form1 as a Win32 window built from its layout. It only translates: its
// events go to the program, which answers through the window's Forms. It
// owns those Forms and passes the file system on with each event.
class Form1Window {
public:
    Form1Window(HINSTANCE instance, const FormLayout& layout, FileSystem& files)
        : instance_(instance), layout_(layout), files_(files) {}
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    // The window and its controls, hidden, as the layout gives them.
    [[nodiscard]] bool create();
    // Runs Load, shows the window with the focus where the layout puts it,
    // handles messages until the program ends.
    [[noreturn]] void run();

    // While the install's work runs (work_thread.h): clicks and closes are
    // not the user's to give.
    void setWorking(bool working) { working_ = working; }
    void setRecord(InstallRecord& record) { forms_.record = &record; }

    HWND hwnd() const { return window_; }
    HWND control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
    [[gnu::noinline]] SIZE outerSize() const;  // pixels
    // Outer size in pixels; the surface follows, the bands are the caller's.
    void setOuterSize(int width, int height);
    // A box between two corners in client twips, drawn on the backing
    // surface and shown.
    void fillBox(Twip x1, Twip y1, Twip x2, Twip y2, COLORREF colour);

    // Twips to pixels and back at the window's real resolution. Kept out of
    // line, as is outerSize: each inlined system call costs Setup.exe a call
    // site and a relocation.
    [[gnu::noinline]] static int scaled(int value, int by, int per) { return MulDiv(value, by, per); }
    [[gnu::noinline]] static int metric(int index) { return GetSystemMetrics(index); }
    // The client area's size, as right and bottom.
    [[gnu::noinline]] static RECT clientArea(HWND window) {
        RECT area{};
        GetClientRect(window, &area);
        return area;
    }
    int pixelsX(int twips) const { return scaled(twips, dpiX_, kTwipsPerInch); }
    int pixelsY(int twips) const { return scaled(twips, dpiY_, kTwipsPerInch); }
    int screenTwipsX(int pixels) const { return scaled(pixels, kTwipsPerInch, dpiX_); }
    int screenTwipsY(int pixels) const { return scaled(pixels, kTwipsPerInch, dpiY_); }
    double twipsX(int pixels) const { return pixels * double{kTwipsPerInch} / dpiX_; }
    double twipsY(int pixels) const { return pixels * double{kTwipsPerInch} / dpiY_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT labelColours(HDC dc, HWND label);
    void command(int id, int notification);
    void defaultFollowsFocus();
    void paint();

    // The class's atom; 0 when it could not be registered.
    [[nodiscard]] ATOM registerClass();
    [[nodiscard]] bool createControls();
    [[nodiscard]] bool createControl(const ControlLayout& layout);
    // The surface takes the client area's size, keeping what it holds.
    [[nodiscard]] bool fitSurface();
    // Only for a restored window (WM_SIZE with SIZE_RESTORED).
    void keepOuterSize();
    void restoreOuterSize();
    void resizeTo(SIZE outer);
    bool atAskedSize() const;
    bool isLabel(HWND window) const;

    HINSTANCE instance_;
    const FormLayout& layout_;
    FileSystem& files_;
    Win32Forms forms_{*this};
    HWND window_ = nullptr;
    std::array<HWND, kControlCount> controls_{};
    OwnedFont font_;
    int dpiX_ = 96;
    int dpiY_ = 96;
    BackingSurface surface_;
    HWND savedFocus_ = nullptr;
    // The outer size that the handlers last set, in pixels; see keepOuterSize.
    SIZE asked_{};
    bool settingSize_ = false;
    bool working_ = false;
    int sizeRestoresLeft_ = 10;
};

}  // namespace velk::win32
