#include "platform/qt/deaf_input.h"

#include <QCoreApplication>
#include <QEvent>

namespace velk::qt {

DeafInput::DeafInput() {
    QCoreApplication::instance()->installEventFilter(this);
}

DeafInput::~DeafInput() {
    QCoreApplication::instance()->removeEventFilter(this);
}

// Shortcuts too: an access key reaches its button as a Shortcut event even
// when the key press itself is eaten.
bool DeafInput::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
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

}  // namespace velk::qt
