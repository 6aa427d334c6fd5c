#include "platform/qt/message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/qt/deaf_input.h"
#include "platform/qt/qt_text.h"

namespace velk::qt {
namespace {

// The install's short steps do not run the event loop, so what the user
// pressed or clicked meanwhile waits in the queue and would act the moment
// the box shows (an Escape closing the box of a completed install unseen).
// It is delivered here, after a round trip to the window system so that all
// of it has arrived, and eaten; only what comes after the box appears acts
// on it.
void discardQueuedInput() {
    const DeafInput deaf;
    QGuiApplication::sync();
}

}  // namespace

void showMessageBox(QWidget& owner, std::string_view prompt, std::string_view title) {
    discardQueuedInput();
    QMessageBox box(&owner);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(toQString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQString(prompt));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace velk::qt
