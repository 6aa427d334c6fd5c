#include "platform/qt/work_thread.h"

#include <QEventLoop>
#include <system_error>
#include <thread>

#include "platform/qt/deaf_input.h"
#include "platform/qt/form1_window.h"

namespace velk::qt {

// The event loop paints the window where it is uncovered, answers the
// window manager's pings and the screen readers' questions; the work only
// touches files. Until it has ended nothing else touches them.
Result keepAliveWhile(Form1Window& window, Work& work) {
    bool worked = false;  // written before the quit is posted, read after the join
    QEventLoop loop;
    const DeafInput deaf;
    window.setWorking(true);
    try {
        std::thread worker([&] {
            worked = static_cast<bool>(work.run());
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, the window asleep meanwhile.
        worked = static_cast<bool>(work.run());
    }
    window.setWorking(false);
    return worked;
}

}  // namespace velk::qt
