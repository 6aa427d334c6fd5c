#pragma once
#include <cstdint>

#include "platform/drawing_target.h"

namespace velk {

inline constexpr int kBandCount = 63;
inline constexpr std::int32_t kBandStep = 4;
inline constexpr std::int16_t kDownward = -1;  // only exactly -1 paints from the top

// Paints 63 bands onto the target, each a little darker than the one before,
// starting from the caller's colour, which it leaves lowered as it was painted.
void PaintGradient(DrawingTarget& target, std::int32_t& red, std::int32_t& green, std::int32_t& blue,
                   std::int16_t downward);

// A real value to the nearest whole number, a half going to the even neighbour,
// held within the range of a Twip.
Twip roundToTwip(double value);

}  // namespace velk
