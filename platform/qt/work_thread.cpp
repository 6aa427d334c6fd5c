#include "platform/qt/work_thread.h"

#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/qt/deaf_input.h"
#include "platform/qt/form1_window.h"

namespace velk::qt {

// The event loop paints the window where it is uncovered, answers the
// window manager's pings and the screen readers' questions; the work only
// touches files. Until it has ended nothing else touches them.
Result keepAliveWhile(Form1Window& window, Work& work) {
    std::mutex state;
    std::condition_variable ended;
    bool done = false, worked = false, looping = false;  // guarded by state
    QEventLoop loop;
    try {
        std::thread worker([&] {
            const bool result = static_cast<bool>(work.run());
            const std::lock_guard<std::mutex> lock(state);
            worked = result;
            done = true;
            if (looping) QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            ended.notify_one();
        });
        {
            std::unique_lock<std::mutex> lock(state);
            looping = !ended.wait_for(lock, std::chrono::milliseconds(kStepWithoutLoopMilliseconds),
                                      [&] { return done; });
        }
        if (looping) {
            // A quit posted before the loop runs ends it once it does.
            const DeafInput deaf;
            window.setWorking(true);
            loop.exec();
            window.setWorking(false);
        }
        worker.join();
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, the window asleep meanwhile.
        worked = static_cast<bool>(work.run());
    }
    return worked;
}

}  // namespace velk::qt
