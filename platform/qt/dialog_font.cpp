#include "platform/qt/dialog_font.h"

namespace velk::qt {

// Measured at 96 and 120 dpi: DejaVu Sans needs a third line for Label4,
// which the buttons cover; its condensed face fits the instruction in two.
QFont dialogFont() {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

}  // namespace velk::qt
