#pragma once
#include "platform/units.h"

namespace velk::qt {

// Converts between twips and pixels at one screen resolution. Controls and
// window geometry use logical pixels; the backing image uses device pixels,
// which are finer when the window system scales the display.
class TwipScale {
public:
    TwipScale(double logicalDpi, double devicePixelRatio)
        : logicalDpi_(logicalDpi), devicePixelRatio_(devicePixelRatio) {}

    int toPixels(double twips) const;
    double toTwips(int pixels) const;
    int toDevicePixels(double twips) const;
    double devicePixelRatio() const { return devicePixelRatio_; }

private:
    double logicalDpi_;
    double devicePixelRatio_;
};

}  // namespace velk::qt
