#include "platform/qt/twip_scale.h"

#include <cmath>

namespace velk::qt {

// lrint rounds a half to the even neighbour, as every rounding in this program does.
int TwipScale::toPixels(double twips) const {
    return static_cast<int>(std::lrint(twips * logicalDpi_ / kTwipsPerInch));
}

int TwipScale::toDevicePixels(double twips) const {
    return static_cast<int>(std::lrint(twips * logicalDpi_ * devicePixelRatio_ / kTwipsPerInch));
}

double TwipScale::fromDevicePixels(int devicePixels) const {
    return devicePixels * double{kTwipsPerInch} / (logicalDpi_ * devicePixelRatio_);
}

}  // namespace velk::qt
