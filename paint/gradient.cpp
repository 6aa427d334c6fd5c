#include "paint/gradient.h"

#include <limits>

namespace velk {

// Without libm: its calls bring unwind tables into Setup.exe.
Twip roundToTwip(double value) {
    constexpr double lowest = std::numeric_limits<Twip>::min();
    constexpr double highest = std::numeric_limits<Twip>::max();
    if (!(value >= lowest)) return std::numeric_limits<Twip>::min();  // NaN too
    if (value >= highest) return std::numeric_limits<Twip>::max();
    long long whole = static_cast<long long>(value);  // towards zero
    if (static_cast<double>(whole) > value) --whole;  // now the floor
    // The fraction doubled, exactly, and held against one: a constant that
    // Setup.exe's code loads without an address to relocate.
    const double fraction = value - static_cast<double>(whole);
    const double twice = fraction + fraction;
    if (twice > 1.0 || (twice == 1.0 && (whole & 1) != 0)) ++whole;
    return static_cast<Twip>(whole);
}

namespace {

// Held like every rounded value, so that no target's size can overflow it.
Twip add(Twip a, Twip b) {
    return roundToTwip(static_cast<double>(a) + static_cast<double>(b));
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

// The geometry is 32-bit. Up to 32767 twips it gives exactly the values of
// the 16-bit geometry, which never overflows there; beyond, where 16 bits
// would cut the bands short, they still reach every edge of the target.
void PaintGradient(DrawingTarget& target, std::int32_t& red, std::int32_t& green, std::int32_t& blue,
                   std::int16_t downward) {
    const double height = target.Height();
    const Twip bandHeight = roundToTwip(height / kBandCount);
    const bool topDown = downward == kDownward;
    Twip bandTop = topDown ? 0 : roundToTwip(height - bandHeight);
    const Twip fullWidth = roundToTwip(target.Width());

    static_assert(kBandCount >= 1, "the loop paints its first band unasked");
    for (int band = 1;; ++band) {
        const Twip bandBottom = add(bandTop, bandHeight);
        target.Line(0, bandTop, fullWidth, bandBottom, rgb(red, green, blue));
        darken(red, green, blue);
        if (band == kBandCount) break;
        bandTop = topDown ? bandBottom : add(bandTop, -bandHeight);
    }
}

}  // namespace velk
