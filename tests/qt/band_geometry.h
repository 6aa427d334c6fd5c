#pragma once
#include <QColor>
#include <optional>

namespace velk::qt_testing {

// Where the window's 63 bands must lie on a screen, worked out from the
// outer height alone: band k spans (k - 1) h to k h twips, h = H / 63
// rounded, and is blue 255 - 4 (k - 1).
class BandGeometry {
public:
    BandGeometry(int outerHeightTwips, double twipsPerDevicePixel);

    static QColor colourOf(int band);
    // The band a device row lies in with a margin on both sides, or none
    // when the row touches a boundary, where either neighbour may show.
    std::optional<int> bandWellInside(int row) const;
    // Where band k begins, in device rows (not rounded).
    double startRow(int band) const;

private:
    int bandHeight_;
    double twipsPerDevicePixel_;
};

}  // namespace velk::qt_testing
