#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace velk::qt {

// A label that names no control introduces the window: screen readers hear
// it with the window as they first present it, and not again each time the
// window comes back from a box. Before the label's first text.
void makeIntroduction(QLabel& label);
// Once the window's controls are built: the window's introduction, its
// labels' texts in reading order.
void introduceWindow(QWidget& window, const QString& introduction);

}  // namespace velk::qt
