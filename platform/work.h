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
