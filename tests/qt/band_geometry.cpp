/*
 * Predicts which of the window's 63 bands a device row shows, by turning rows into twips and
 * dividing by the rounded band height.
 */
#include "tests/qt/band_geometry.h"

#include <cmath>

namespace velk::qt_testing {

BandGeometry::BandGeometry(int outerHeightTwips, double twipsPerDevicePixel)
    : bandHeight_(static_cast<int>(std::nearbyint(outerHeightTwips / 63.0))),
      twipsPerDevicePixel_(twipsPerDevicePixel) {}

QColor BandGeometry::colourOf(int band) {
    return QColor(0, 0, 255 - 4 * (band - 1));
}

std::optional<int> BandGeometry::bandWellInside(int row) const {
    // The row and both its neighbours must share a band: at 15 twips a row and height 114, row 7
    // covers 90 to 135 and gives none.
    const double top = (row - 1) * twipsPerDevicePixel_;
    const double bottom = (row + 2) * twipsPerDevicePixel_;
    const int first = static_cast<int>(std::floor(top / bandHeight_)) + 1;
    const int last = static_cast<int>(std::floor(bottom / bandHeight_)) + 1;
    if (first != last || first < 1 || first > 63) return std::nullopt;
    return first;
}

double BandGeometry::startRow(int band) const {
    return (band - 1) * bandHeight_ / twipsPerDevicePixel_;
}

}  // namespace velk::qt_testing
