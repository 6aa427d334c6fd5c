/*
 * Filters a caption in one pass, then trims the spaces left behind: "&Next >>" becomes "Next".
 */
#include "platform/qt/spoken_caption.h"

namespace velk::qt {

QString spokenCaption(const QString& caption) {
    QString words;
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('&') && i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            words += c;  // "&&" shows one ampersand
            // Steps past the pair's second half, so "&&&&" gives two ampersands, not three.
            ++i;
        } else if (c != QLatin1Char('&') && c != QLatin1Char('<') && c != QLatin1Char('>')) {
            words += c;
        }
    }
    return words.simplified();
}

}  // namespace velk::qt
