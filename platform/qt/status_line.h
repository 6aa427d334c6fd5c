#pragma once

class QLabel;

namespace velk::qt {

// A label that screen readers know as the window's status line.
void makeStatusLine(QLabel& label);
// After each change of the status line's text: screen readers hear the text
// it shows once the event loop runs again, once.
void announceStatus(QLabel& label);
// Announces at once what announceStatus left for the event loop, where the
// loop may not run for a while.
void announcePendingStatus();

}  // namespace velk::qt
