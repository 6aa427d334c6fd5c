#include "platform/qt/message_box.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/qt/qt_text.h"

namespace velk {
namespace {

// Eats the user's input while it is installed.
class InputDiscarder final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Close: return true;
            default: return false;
        }
    }
};

// The install does not run the event loop, so what the user pressed or
// clicked meanwhile waits in the queue and would act the moment the box
// shows (an Escape during a long copy closing the box of a completed install
// unseen). It is delivered here, after a round trip to the window system so
// that all of it has arrived, and eaten; only what comes after the box
// appears acts on it.
void discardQueuedInput() {
    InputDiscarder discarder;
    QCoreApplication::instance()->installEventFilter(&discarder);
    QGuiApplication::sync();
    QCoreApplication::instance()->removeEventFilter(&discarder);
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

}  // namespace velk
