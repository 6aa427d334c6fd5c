#pragma once
#include <QString>

namespace velk::qt {

// Has screen readers speak the text once, as it is, with no role word and
// without the window's name and introduction before it.
void announce(const QString& text);

}  // namespace velk::qt
