#pragma once
#include <windows.h>

#include <array>

#include "app/form1_layout.h"
#include "platform/forms.h"
#include "platform/win32/backing_surface.h"
#include "platform/win32/win32_file_system.h"

namespace velk::win32 {

// Form1 as a Win32 window built from the layout table, and the forms run
// time that its handlers call. It only translates: every behaviour is in
// the handlers.
class FormWindow final : public Forms {
public:
    explicit FormWindow(HINSTANCE instance) : instance_(instance) {}
    ~FormWindow() override;

    // The window and its controls, hidden, as the layout gives them.
    [[nodiscard]] bool create();
    // Runs Load, shows the window with the focus on Install, handles
    // messages until the window is closed.
    int run();

    Twip screenWidth() const override;
    Twip screenHeight() const override;
    void setWidth(Twip width) override;
    void setHeight(Twip height) override;
    double Width() const override;
    double Height() const override;
    void Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) override;
    Result setCaption(ControlId label, std::string_view text) override;
    Result repaint(ControlId label) override;
    Maybe<std::string> text(ControlId textBox) override;
    Result messageBox(std::string_view prompt, std::string_view title) override;
    // Out of line: closing the window ends through the same call.
    [[noreturn, gnu::noinline]] void end(Outcome outcome) override;

private:
    static constexpr UINT kRestoreOuterSize = WM_APP + 2;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT labelColours(HDC dc, HWND label);
    void command(int id, int notification, HWND from);
    void defaultFollowsFocus();
    void paint();

    [[nodiscard]] bool registerClass();
    [[nodiscard]] bool createControls();
    [[nodiscard]] bool createControl(const ControlLayout& layout);
    // The surface takes the client area's size, keeping what it holds.
    [[nodiscard]] bool fitSurface();
    void setOuterSize(int width, int height);
    [[gnu::noinline]] SIZE outerSize() const;  // pixels
    // Only for a restored window (WM_SIZE with SIZE_RESTORED).
    void keepOuterSize();
    void restoreOuterSize();
    void resizeTo(SIZE outer);
    bool atAskedSize() const;
    HWND control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
    bool isLabel(HWND window) const;

    // Twips to pixels and back at the window's real resolution. Kept out of
    // line, as is outerSize: each inlined system call costs Setup.exe a call
    // site and a relocation.
    [[gnu::noinline]] static int scaled(int value, int dpi) { return MulDiv(value, dpi, 1440); }
    int pixelsX(int twips) const { return scaled(twips, dpiX_); }
    int pixelsY(int twips) const { return scaled(twips, dpiY_); }
    double twipsX(int pixels) const { return pixels * 1440.0 / dpiX_; }
    double twipsY(int pixels) const { return pixels * 1440.0 / dpiY_; }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::array<HWND, 6> controls_{};
    HFONT font_ = nullptr;
    int dpiX_ = 96;
    int dpiY_ = 96;
    BackingSurface surface_;
    HWND savedFocus_ = nullptr;
    // The outer size that the handlers last set, in pixels; see keepOuterSize.
    SIZE asked_{};
    bool settingSize_ = false;
    int sizeRestoresLeft_ = 10;
    Win32FileSystem files_;
};

}  // namespace velk::win32
