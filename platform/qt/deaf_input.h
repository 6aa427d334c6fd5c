#pragma once
#include <QObject>

namespace velk::qt {

// While it lives, the user's input to the program (keys, shortcuts, clicks,
// wheel and touch, a close asked by the window system) is delivered to
// nothing: eaten, not kept for later.
class DeafInput final : public QObject {
public:
    DeafInput();
    ~DeafInput() override;
    DeafInput(const DeafInput&) = delete;
    DeafInput& operator=(const DeafInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velk::qt
