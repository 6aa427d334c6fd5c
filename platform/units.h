#pragma once
#include <cstdint>

namespace velk {

// Positions and sizes are twips: 15 a pixel at 96 dpi.
using Twip = int;
inline constexpr int kTwipsPerInch = 1440;

// red + 256 * green + 65536 * blue
using Colour = std::int32_t;

constexpr Colour rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

}  // namespace velk
