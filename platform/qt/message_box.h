#pragma once
#include <string_view>

class QWidget;

namespace velk::qt {

// A box with the text and one OK button, no icon, modal to its owner.
// Returns once the user has dismissed it.
void showMessageBox(QWidget& owner, std::string_view prompt, std::string_view title);

}  // namespace velk::qt
