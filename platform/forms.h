#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/drawing_target.h"
#include "platform/form_layout.h"
#include "platform/install_record.h"
#include "platform/outcome.h"
#include "platform/result.h"
#include "platform/units.h"
#include "platform/work.h"

namespace velk {

// What the window's handlers ask of a window system. Everything runs on the
// one event thread, but for the work given to keepAliveWhile; an operation
// that can fail says so in its result.
class Forms : public DrawingTarget {
public:
    // The whole screen, in twips.
    virtual Twip screenWidth() const = 0;
    virtual Twip screenHeight() const = 0;

    // Outer size, frame and caption included. Each call raises the window's
    // Resize at once: the handler has run when the call returns.
    virtual void setWidth(Twip width) = 0;
    virtual void setHeight(Twip height) = 0;

    // A label's text shows from its next repaint on.
    virtual Result setCaption(ControlId label, std::string_view text) = 0;
    // Redraws the label before returning, without a trip through the event loop.
    virtual Result repaint(ControlId label) = 0;
    // The text box's text exactly as the user left it.
    virtual Maybe<std::string> text(ControlId textBox) = 0;

    // Runs the work to its end, and meanwhile keeps the window alive as if
    // the event loop ran: repainted, answering its desktop and screen readers,
    // but deaf to input (keys, clicks and closes do nothing and none is kept
    // for later) and raising none of the window's events. The work's result.
    virtual Result keepAliveWhile(Work& work) = 0;

    // Modal to the window: one OK button, no icon. Returns once dismissed.
    virtual Result messageBox(std::string_view prompt, std::string_view title) = 0;

    // Ends the whole program at once: nothing after the call runs.
    [[noreturn]] virtual void end(Outcome outcome) = 0;

    // What the program keeps between the window's events, read and written
    // by it alone (app/window_events.cpp): a backend leaves it be. Here, as
    // Setup.exe has no static data to keep it in.
    struct EventState {
        bool handlerRunning = false;
        Outcome outcomeOfClose = kOutcomeOfClose;
    };
    EventState events;

    // Where the program tells what it did and why it failed: the run's
    // record, which the backend's start opens; none, and nothing is told.
    InstallRecord* record = nullptr;

protected:
    ~Forms() = default;  // as DrawingTarget's
};

}  // namespace velk
