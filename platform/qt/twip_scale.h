#pragma once
#include "platform/units.h"

namespace velk::qt {

// Converts between twips and pixels at one screen resolution. Controls use
// logical pixels; the window's outer geometry and the backing image use
// device pixels, which are finer when the window system scales the display.
class TwipScale {
public:
    TwipScale(double logicalDpi, double devicePixelRatio)
        : logicalDpi_(logicalDpi), devicePixelRatio_(devicePixelRatio) {}

    int toPixels(double twips) const;
    int toDevicePixels(double twips) const;
    double fromDevicePixels(int devicePixels) const;
    double devicePixelRatio() const { return devicePixelRatio_; }

private:
    double logicalDpi_;
    double devicePixelRatio_;
};

}  // namespace velk::qt
