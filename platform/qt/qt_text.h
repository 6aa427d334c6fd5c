#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace velk::qt {

// The program's text is UTF-8 throughout.
inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}

}  // namespace velk::qt
