// The long steps of the install run on a thread of their own while the
// window's thread keeps retrieving its messages: it paints, answers the
// system and screen readers, and is never taken for hung. Input is taken
// from the queue and dropped, so none of it acts then or later.
#include "platform/win32/work_thread.h"

#include "platform/win32/form1_window.h"
#include "platform/win32/input_messages.h"

namespace velk::win32 {
namespace {

struct Job {
    Work& work;
    bool worked;
    DWORD error;
};

// The result goes back through the job, read once the thread has ended:
// cheaper than the thread's exit code, which takes a call of its own. So
// does the thread's last error, which the install's record tells of a
// failed step and which is the thread's own.
DWORD WINAPI runJob(void* job) {
    auto* self = static_cast<Job*>(job);
    self->worked = static_cast<bool>(self->work.run());
    self->error = GetLastError();
    return 0;
}

bool isInput(UINT message) {
    for (const auto& range : inputRanges())
        if (message >= range[0] && message <= range[1]) return true;
    return false;
}

}  // namespace

Result keepAliveWhile(Form1Window& window, Work& work) {
    Job job{work, false, 0};
    HANDLE thread = CreateThread(nullptr, 0, &runJob, &job, 0, nullptr);
    if (!thread) return work.run();  // the window sleeps through it, the install still happens
    window.setWorking(true);
    MSG message;
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!isInput(message.message)) DispatchMessageW(&message);
    // Whatever woke the loop, nothing else touches the files before the work has ended.
    WaitForSingleObject(thread, INFINITE);
    window.setWorking(false);
    CloseHandle(thread);
    SetLastError(job.error);
    return job.worked;
}

}  // namespace velk::win32
