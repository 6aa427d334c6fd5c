#pragma once
#include <string>
#include <utility>

#include "platform/forms.h"

namespace velk::testing {

// A window that does nothing and refuses nothing, for a double to derive
// from and change only what its test looks at: a 9600 x 7200 twip screen
// that the window fills, a text box holding the text it was given, boxes
// answered at once and long work run right here, in the handler's thread.
// Ending is left to each double: a test needs its own way back from a call
// that must not return.
class NullForms : public Forms {
public:
    explicit NullForms(std::string boxText = {}) : boxText_(std::move(boxText)) {}
    virtual ~NullForms() = default;

    Twip screenWidth() const override { return 9600; }
    Twip screenHeight() const override { return 7200; }
    void setWidth(Twip) override {}
    void setHeight(Twip) override {}
    double Width() const override { return screenWidth(); }
    double Height() const override { return screenHeight(); }
    void Line(Twip, Twip, Twip, Twip, Colour) override {}

    Result setCaption(ControlId, std::string_view) override { return true; }
    Result repaint(ControlId) override { return true; }
    Maybe<std::string> text(ControlId) override { return boxText_; }
    Result keepAliveWhile(Work& work) override { return work.run(); }
    Result messageBox(std::string_view, std::string_view) override { return true; }

private:
    std::string boxText_;
};

}  // namespace velk::testing
