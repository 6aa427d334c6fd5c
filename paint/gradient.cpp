#include "paint/gradient.h"

#include <cmath>
#include <limits>

namespace velk {

std::int16_t roundToTwip16(double value) {
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    // Beyond 16 bits the geometry cannot hold the target; clamping keeps it defined.
    constexpr double lowest = std::numeric_limits<std::int16_t>::min();
    constexpr double highest = std::numeric_limits<std::int16_t>::max();
    if (!(whole >= lowest)) whole = lowest;
    if (whole > highest) whole = highest;
    return static_cast<std::int16_t>(whole);
}

namespace {

std::int16_t add16(std::int16_t a, std::int16_t b) {
    return roundToTwip16(static_cast<double>(a) + b);
}

void darken(std::int32_t& red, std::int32_t& green, std::int32_t& blue) {
    red -= kBandStep;
    green -= kBandStep;
    blue -= kBandStep;
    if (red <= 0) red = 0;
    if (green <= 0) green = 0;
    if (blue <= 0) blue = 0;
}

}  // namespace

void PaintGradient(DrawingTarget& target, std::int32_t& red, std::int32_t& green, std::int32_t& blue,
                   std::int16_t downward) {
    const double height = target.Height();
    const std::int16_t bandHeight = roundToTwip16(height / kBandCount);
    const bool topDown = downward == kDownward;
    std::int16_t bandTop = topDown ? 0 : roundToTwip16(height - bandHeight);
    const std::int16_t fullWidth = roundToTwip16(target.Width());
    std::int16_t bandBottom = add16(bandTop, bandHeight);

    for (int band = 1; band <= kBandCount; ++band) {
        target.Line(0, bandTop, fullWidth, bandBottom, rgb(red, green, blue));
        darken(red, green, blue);
        if (band == kBandCount) break;
        bandTop = topDown ? bandBottom : add16(bandTop, static_cast<std::int16_t>(-bandHeight));
        bandBottom = add16(bandTop, bandHeight);
    }
}

}  // namespace velk
