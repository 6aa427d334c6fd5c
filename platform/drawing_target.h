#pragma once
#include "platform/units.h"

namespace velk {

// What the gradient painter draws on: an outer size, and filled boxes
// in client coordinates, clipped to the client area.
class DrawingTarget {
public:
    // Outer size, frame (and for a window the caption bar) included.
    // Real-valued: a target need not be a whole number of twips tall.
    virtual double Width() const = 0;
    virtual double Height() const = 0;

    // Solid box between two opposite corners, filled and edged in one colour.
    virtual void Line(Twip x1, Twip y1, Twip x2, Twip y2, Colour colour) = 0;

protected:
    // Never deleted through this type: no destructor in each table of
    // functions (Setup.exe's size).
    ~DrawingTarget() = default;
};

}  // namespace velk
