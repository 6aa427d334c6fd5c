#pragma once
#include "platform/forms.h"

namespace velk::win32 {

class Form1Window;

// What the handlers ask of the window, carried out on the Win32 window.
class Win32Forms final : public Forms {
public:
    explicit Win32Forms(Form1Window& window) : window_(window) {}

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
    Result keepAliveWhile(Work& work) override;
    Result messageBox(std::string_view prompt, std::string_view title) override;
    // Out of line: closing the window ends through the same call.
    [[noreturn, gnu::noinline]] void end(Outcome outcome) override;

private:
    Form1Window& window_;
};

}  // namespace velk::win32
