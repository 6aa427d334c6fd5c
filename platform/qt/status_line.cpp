#include "platform/qt/status_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "platform/qt/status_announcement.h"

namespace velk::qt {
namespace {

constexpr char kStatusLine[] = "velkStatusLine";

// The status line is the window's status bar: a reader's command for the
// status finds it, and reading the window reads its text.
class StatusLineAccessible final : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* statusLineFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->property(kStatusLine).toBool()) return nullptr;
    auto* label = qobject_cast<QLabel*>(object);
    return label != nullptr ? new StatusLineAccessible(label) : nullptr;
}

// The text last announced, and the status line whose announcement waits:
// the quick stages of an install change the text several times before the
// loop runs again, and only the text then shown is worth hearing.
QString announced;
QPointer<QLabel> pending;
bool announcing = false;

}  // namespace

void makeStatusLine(QLabel& label) {
    static const bool installed = [] {
        QAccessible::installFactory(&statusLineFactory);
        return true;
    }();
    static_cast<void>(installed);
    label.setProperty(kStatusLine, true);
}

// From the event loop, so that a reader hears the text that shows when the
// window next answers it, once, and none that it has already replaced.
void announceStatus(QLabel& label) {
    if (announcing) return;
    announcing = true;
    pending = &label;
    QTimer::singleShot(0, &label, &announcePendingStatus);
}

// Also called before the loop's turn, which then finds nothing waiting.
void announcePendingStatus() {
    if (!announcing) return;
    announcing = false;
    if (pending.isNull() || pending->text() == announced) return;
    announced = pending->text();
    announce(announced);
}

}  // namespace velk::qt
