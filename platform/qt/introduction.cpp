// Orca presents a dialog by its name and the labels in it that name no
// control ("unrelated labels"), or else its description, each time the
// dialog becomes the active window again: after every message box the
// whole introduction again. So the introduction is the window's description
// until the window first loses the activation, the first presentation
// being over by then, and its labels are tied to the window (a label's
// relation, the one that Qt 6.4 offers to AT-SPI), so that they never count
// as unrelated. They stay in the window's reading order, to be read there.
#include "platform/qt/introduction.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>

namespace velk::qt {
namespace {

constexpr char kIntroduction[] = "velkIntroduction";

class IntroductionAccessible final : public QAccessibleWidget {
public:
    explicit IntroductionAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    // The window is what the label is the label of.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(widget()->window());
        if ((match & QAccessible::Labelled) && window != nullptr) found.append({window, QAccessible::Labelled});
        return found;
    }
};

QAccessibleInterface* introductionFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->property(kIntroduction).toBool()) return nullptr;
    auto* label = qobject_cast<QLabel*>(object);
    return label != nullptr ? new IntroductionAccessible(label) : nullptr;
}

// Takes the introduction from the window's description the first time the
// window loses the activation.
class FirstDeactivation final : public QObject {
public:
    explicit FirstDeactivation(QWidget& window) : QObject(&window), window_(window) {
        window_.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowDeactivate) {
            window_.removeEventFilter(this);
            window_.setAccessibleDescription(QString());
        }
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

void makeIntroduction(QLabel& label) {
    static const bool installed = [] {
        QAccessible::installFactory(&introductionFactory);
        return true;
    }();
    static_cast<void>(installed);
    label.setProperty(kIntroduction, true);
}

void introduceWindow(QWidget& window, const QString& introduction) {
    if (introduction.isEmpty()) return;
    window.setAccessibleDescription(introduction);
    new FirstDeactivation(window);  // owned by the window
}

}  // namespace velk::qt
