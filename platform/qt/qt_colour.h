/*
 * Unpacks a Colour whose red is the low byte: 0x0000FF becomes pure red.
 */
#pragma once
#include <QColor>

#include "platform/units.h"

namespace velk::qt {

inline QColor toQColor(Colour colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace velk::qt
