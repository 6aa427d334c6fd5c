#include "platform/qt/status_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace velk::qt {
namespace {

constexpr char kStatusLine[] = "velkStatusLine";

// Orca speaks a plain label's new name only when the label has the focus,
// which a label never has; a notification it speaks whenever one shows.
// Qt 6.4 offers no live region or announcement to AT-SPI, so the status
// line is a notification that shows anew with each text.
class StatusLineAccessible final : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}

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

}  // namespace

void makeStatusLine(QLabel& label) {
    static const bool installed = [] {
        QAccessible::installFactory(&statusLineFactory);
        return true;
    }();
    static_cast<void>(installed);
    label.setProperty(kStatusLine, true);
}

void announceStatus(QLabel& label) {
    QAccessibleEvent shown(&label, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace velk::qt
