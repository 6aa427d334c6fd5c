#include "platform/qt/work_thread.h"

#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/qt/deaf_input.h"
#include "platform/qt/form1_window.h"
#include "platform/qt/status_line.h"

namespace velk::qt {
namespace {

// How long the window's thread waits for a step before it serves the event
// loop meanwhile. Most steps end well within it (a small file, a local
// disk) and then cost no loop's wake-ups; no one sees the window stall so
// briefly, a desktop asks whether it answers only after seconds, and what
// the user gave meanwhile is dropped before the next box shows, as input
// during the short steps is.
constexpr std::chrono::milliseconds kStepWithoutLoop{20};

// One thread for the program's life, started with the window: each long
// step then costs a hand-off, not a thread's start and join.
class Worker {
public:
    // Null where no thread is to be had.
    static Worker* started() {
        // Never deleted: the thread waits for work until the program ends.
        static Worker* const worker = [] {
            auto* made = new Worker;
            try {
                std::thread(&Worker::serve, made).detach();
            } catch (const std::system_error&) {
                delete made;
                return static_cast<Worker*>(nullptr);
            }
            return made;
        }();
        return worker;
    }

    void hand(Work& work) {
        const std::lock_guard<std::mutex> lock(state_);
        work_ = &work;
        ended_ = false;
        loop_ = nullptr;
        given_.notify_one();
    }

    // Once the work has ended, or the wait is up: the loop then runs until
    // the work ends.
    bool endedWithin(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(state_);
        return done_.wait_for(lock, wait, [this] { return ended_; });
    }

    // Runs the loop until the work has ended; an end posted before the loop
    // runs ends it once it does.
    void serveLoopUntilEnded(QEventLoop& loop) {
        {
            const std::lock_guard<std::mutex> lock(state_);
            if (ended_) return;
            loop_ = &loop;
        }
        loop.exec();
        const std::lock_guard<std::mutex> lock(state_);
        loop_ = nullptr;
    }

    bool worked() {
        std::unique_lock<std::mutex> lock(state_);
        done_.wait(lock, [this] { return ended_; });
        return worked_;
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(state_);
        for (;;) {
            given_.wait(lock, [this] { return work_ != nullptr; });
            Work& work = *work_;
            lock.unlock();
            const bool result = static_cast<bool>(work.run());
            lock.lock();
            work_ = nullptr;
            worked_ = result;
            ended_ = true;
            if (loop_ != nullptr) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
            done_.notify_one();
        }
    }

    std::mutex state_;
    std::condition_variable given_, done_;
    Work* work_ = nullptr;        // guarded by state_, like all below
    bool ended_ = false;          // the work handed last has ended
    bool worked_ = false;         // and this was its result
    QEventLoop* loop_ = nullptr;  // the loop that waits for its end, if any
};

}  // namespace

void startWorkThread() {
    static_cast<void>(Worker::started());  // without a thread, keepAliveWhile does without it
}

// The event loop paints the window where it is uncovered, answers the
// window manager's pings and the screen readers' questions; the work only
// touches files. Until it has ended nothing else touches them.
Result keepAliveWhile(Form1Window& window, Work& work) {
    // The loop may not run during a quick step: what the status line shows
    // is heard now, not only once the next box is up.
    announcePendingStatus();
    Worker* const worker = Worker::started();
    if (worker == nullptr) {
        // No thread to be had: the work runs here, the window asleep meanwhile.
        return work.run();
    }
    worker->hand(work);
    if (!worker->endedWithin(kStepWithoutLoop)) {
        QEventLoop loop;
        const DeafInput deaf;
        window.setWorking(true);
        worker->serveLoopUntilEnded(loop);
        window.setWorking(false);
    }
    return worker->worked();
}

}  // namespace velk::qt
