#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/null_forms.h"
#include "tests/support/transcript.h"

namespace velk::testing {

// Thrown by end(), so that a test gets control back where the program would stop.
struct ProgramEnded {};

struct Box {
    Twip x1, y1, x2, y2;
    Colour colour;
};

// The window in memory. Its size setters run the real Resize handler, as a
// window system raises Resize inside the change of size.
class MemoryForms final : public NullForms {
public:
    MemoryForms(Transcript& transcript, Twip screenWidth, Twip screenHeight);

    Twip screenWidth() const override { return screenWidth_; }
    Twip screenHeight() const override { return screenHeight_; }
    void setWidth(Twip width) override;
    void setHeight(Twip height) override;
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) override;

    Result setCaption(ControlId label, std::string_view text) override;
    Result repaint(ControlId label) override;
    Maybe<std::string> text(ControlId textBox) override;
    // Runs the work inline, between two lines of the transcript.
    Result keepAliveWhile(Work& work) override;
    Result messageBox(std::string_view prompt, std::string_view title) override;
    [[noreturn]] void end(Outcome outcome) override;

    void typeFolder(const std::string& text) { texts_[ControlId::Text1] = text; }
    // What reaches the window while a box is up, as the box's own loop
    // delivers it; given the box's prompt.
    std::function<void(std::string_view prompt)> whileBoxIsUp;
    const std::string& caption(ControlId id) { return texts_[id]; }
    // Boxes drawn by each Resize, in order.
    const std::vector<std::vector<Box>>& paintings() const { return paintings_; }

    // The outer size as created: the designed client area with a frame of
    // 60 twips and a caption bar of 285 above it.
    static constexpr Twip kFrame = 60;
    static constexpr Twip kCaptionBar = 285;

private:
    void resized(const std::string& change);

    Transcript& transcript_;
    Twip screenWidth_, screenHeight_;
    double width_, height_;
    std::map<ControlId, std::string> texts_;
    std::vector<std::vector<Box>> paintings_;
};

}  // namespace velk::testing
