#pragma once
#include <QFont>

namespace velk::qt {

// The 8-point sans serif that the window's layout was made for: narrow
// enough that the long labels show their whole texts in their boxes.
QFont dialogFont();

}  // namespace velk::qt
