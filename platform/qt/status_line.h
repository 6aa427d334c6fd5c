#pragma once

class QLabel;

namespace velk::qt {

// A label that screen readers present as a status line, announcing each
// new text as it is set.
void makeStatusLine(QLabel& label);
// After each change of the status line's text.
void announceStatus(QLabel& label);

}  // namespace velk::qt
