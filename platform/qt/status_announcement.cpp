// Qt 6.4 offers AT-SPI neither announcements nor live regions, and Orca 43
// speaks a text away from the focus only when a notification shows. It
// precedes one with its role word, unless the notification sits in a status
// bar, and with the name and the unrelated labels of the dialog it lies in
// (the whole introduction, for Form1). So each announcement is a notification
// of its own, fixed to its text, in a status bar that belongs to the program
// but to no window: spoken alone, and never with a newer text than its own
// when a reader comes to it late.
#include "platform/qt/status_announcement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <deque>

namespace velk::qt {
namespace {

// A reader may come to an announcement a while after it showed; older ones
// go, and a reader asking for one of those finds it gone and drops it.
constexpr std::size_t kKept = 4;

class Bar;

class Announcement final : public QAccessibleInterface {
public:
    Announcement(const QString& text, QAccessibleInterface* bar) : text_(text), bar_(bar) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return bar_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    const QString text_;
    QAccessibleInterface* const bar_;
};

class Bar final : public QAccessibleInterface {
public:
    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && !shown_.empty() ? shown_.back() : nullptr;
    }
    int childCount() const override { return shown_.empty() ? 0 : 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return !shown_.empty() && child == shown_.back() ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

    Announcement& add(const QString& text) {
        auto* announcement = new Announcement(text, this);
        QAccessible::registerAccessibleInterface(announcement);
        shown_.push_back(announcement);
        if (shown_.size() > kKept) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(shown_.front()));
            shown_.pop_front();
        }
        return *announcement;
    }

private:
    std::deque<Announcement*> shown_;
};

Bar& bar() {
    // Owned by Qt's registry of interfaces, which deletes it when the program ends.
    static Bar* const created = [] {
        auto* made = new Bar;
        QAccessible::registerAccessibleInterface(made);
        return made;
    }();
    return *created;
}

}  // namespace

void announce(const QString& text) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent shown(&bar().add(text), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace velk::qt
