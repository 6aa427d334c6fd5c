/*
 * Hands the gradient painter a fresh starting colour on each call.
 */
#include "paint/form1_resize.h"

#include <cstdint>

#include "paint/gradient.h"

namespace velk {

void Form1_Resize(DrawingTarget& form) {
    // Fresh locals, since PaintGradient lowers them in place: blue ends at 255 - 63 * 4 = 3.
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 255;
    PaintGradient(form, red, green, blue, kDownward);
}

}  // namespace velk
