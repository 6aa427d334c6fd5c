#pragma once
#include <QString>

namespace velk::qt {

// What a screen reader should say for a button: the caption's words, without
// the access key's marker and the arrows that "<<" and ">>" draw.
QString spokenCaption(const QString& caption);

}  // namespace velk::qt
