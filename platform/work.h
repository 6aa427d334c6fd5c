#pragma once
#include "platform/result.h"

namespace velk {

// A step of the install that may take long, handed to the window system to
// run while the window stays alive (Forms::keepAliveWhile). It touches the
// file system only, never the window: a backend may run it on a thread of
// its own. Never deleted through this type.
class Work {
public:
    virtual Result run() = 0;

protected:
    ~Work() = default;
};

// How long the window's thread waits for a step before it serves the event
// loop meanwhile: most steps end well within it (a small file, a local
// disk), and then cost no loop's wake-ups. No one sees the window stall so
// briefly, a desktop asks whether it answers only after seconds, and what
// the user gave meanwhile is dropped before the next box shows, as input
// during the short steps is.
inline constexpr unsigned kStepWithoutLoopMilliseconds = 20;

// Work made of a callable, so that a step stays one line where it is used.
template <class Step>
class WorkOf final : public Work {
public:
    explicit WorkOf(Step step) : step_(step) {}
    Result run() override { return step_(); }

private:
    Step step_;
};

}  // namespace velk
