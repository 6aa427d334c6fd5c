/*
 * Carries out the Forms calls on one Form1Window, converting sizes between twips and device
 * pixels.
 */
#pragma once
#include "platform/forms.h"

namespace velk::qt {

class Form1Window;

// What the handlers ask of the window, carried out on the Qt window.
class QtForms final : public Forms {
public:
    explicit QtForms(Form1Window& window);

    Twip screenWidth() const override;
    Twip screenHeight() const override;
    void setWidth(Twip width) override;
    void setHeight(Twip height) override;
    // Unrounded, unlike screenWidth(), and read back from the window, so it can differ from the
    // width last set.
    double Width() const override;
    double Height() const override;
    void Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) override;

    // False, with nothing changed, when the id is not a label's.
    Result setCaption(ControlId label, std::string_view text) override;
    Result repaint(ControlId label) override;
    Maybe<std::string> text(ControlId textBox) override;
    Result keepAliveWhile(Work& work) override;
    Result messageBox(std::string_view prompt, std::string_view title) override;
    [[noreturn]] void end(Outcome outcome) override;

private:
    // Not owned; it must outlive this object, so Form1Program declares its window first.
    Form1Window& window_;
};

}  // namespace velk::qt
