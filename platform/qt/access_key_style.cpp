/*
 * Answers two style hints with constants, without asking the proxied style, which decides the
 * rest.
 */
#include "platform/qt/access_key_style.h"

namespace velk::qt {

int AccessKeyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    switch (hint) {
        case SH_UnderlineShortcut: return 1;
        case SH_DialogButtonBox_ButtonsHaveIcons: return 0;
        // Some hints answer through returnData too, so it must go along.
        default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

}  // namespace velk::qt
