/*
 * Keeps a window's size, control texts and drawn boxes in memory, and writes what the handlers ask
 * of it to a shared transcript. Calls that can fail go through `record()`, whose verdict decides
 * whether they take effect; the rest are only noted. A change of size runs the real Resize
 * handler, which draws back into this object.
 */
#include "tests/support/memory_forms.h"

#include "app/form1_layout.h"
#include "paint/form1_resize.h"

namespace velk::testing {
namespace {

std::string nameOf(ControlId id) {
    return std::string(kForm1.control(id).name);
}

}  // namespace

// Members are set directly, so no Resize runs and no painting exists yet. The frame counts on both
// sides: the outer size is the client's plus 120 twips across and 405 down (285 + 2 * 60).
MemoryForms::MemoryForms(Transcript& transcript, Twip screenWidth, Twip screenHeight)
    : transcript_(transcript),
      screenWidth_(screenWidth),
      screenHeight_(screenHeight),
      width_(kForm1.client.width + 2 * kFrame),
      height_(kForm1.client.height + kCaptionBar + 2 * kFrame) {
    for (const ControlLayout& control : kForm1.controls) texts_[control.id] = std::string(control.text);
}

void MemoryForms::setWidth(Twip width) {
    width_ = width;
    resized("setWidth " + std::to_string(width));
}

void MemoryForms::setHeight(Twip height) {
    height_ = height;
    resized("setHeight " + std::to_string(height));
}

// The new size must already be stored, as the handler may read it back. The empty painting goes in
// first so that `Line()` fills it, and a Resize that draws nothing still counts as one.
void MemoryForms::resized(const std::string& change) {
    transcript_.note(change);
    paintings_.emplace_back();
    Form1_Resize(*this);
    transcript_.note("Resize painted " + std::to_string(paintings_.back().size()) + " boxes");
}

void MemoryForms::Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) {
    if (paintings_.empty()) paintings_.emplace_back();
    paintings_.back().push_back(Box{x1, y1, x2, y2, colour});
}

// A refused call leaves the old text in place.
Result MemoryForms::setCaption(ControlId label, std::string_view text) {
    if (!transcript_.record("setCaption", "caption " + nameOf(label) + " " + quoted(std::string(text)))) return false;
    texts_[label] = std::string(text);
    return true;
}

Result MemoryForms::repaint(ControlId label) {
    return transcript_.record("repaint", "repaint " + nameOf(label));
}

Maybe<std::string> MemoryForms::text(ControlId textBox) {
    if (!transcript_.record("text", "read " + nameOf(textBox))) return std::nullopt;
    return texts_[textBox];
}

// An exception from the work passes straight through, leaving no closing line in the transcript.
Result MemoryForms::keepAliveWhile(Work& work) {
    transcript_.note("kept alive: begins");
    const bool worked = static_cast<bool>(work.run());
    transcript_.note(worked ? "kept alive: ends" : "kept alive: ends failed");
    return worked;
}

Result MemoryForms::messageBox(std::string_view prompt, std::string_view title) {
    if (!transcript_.record("messageBox", "box [" + std::string(title) + "] " + quoted(std::string(prompt))))
        return false;
    // Runs only for a box that was shown, after its line, so whatever it triggers is recorded
    // below the box.
    if (whileBoxIsUp) whileBoxIsUp(prompt);
    return true;
}

void MemoryForms::end(Outcome outcome) {
    switch (outcome) {
        case Outcome::Installed: transcript_.note("end installed"); break;
        case Outcome::Cancelled: transcript_.note("end cancelled"); break;
        case Outcome::Failed: transcript_.note("end failed"); break;
        case Outcome::NoWindow: transcript_.note("end no window"); break;
        case Outcome::RefusedCommandLine: transcript_.note("end refused"); break;
    }
    // Thrown for every outcome, since `end()` must not return.
    throw ProgramEnded{};
}

}  // namespace velk::testing
