#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <vector>

class QPainter;

namespace velk::qt {

// What has been drawn on the window, in device pixels, kept as the filled
// boxes themselves rather than as an image of the whole window: Line only
// ever fills boxes, and a screen-sized image beside Qt's own backing store
// would double the window's memory. Each box keeps only the part that later
// boxes have not covered, so a repaint of the bands replaces the old ones.
class BackingSurface {
public:
    BackingSurface(QColor backColour, double devicePixelRatio);

    // Keeps what is drawn where old and new size overlap; the rest is back colour.
    void resize(QSize devicePixels);
    // Fills the box, corners included, clipped to the surface.
    void fillBox(QRect devicePixels, QColor colour);

    QSize size() const { return size_; }
    // Paints the surface onto a widget whose painter works in logical pixels.
    void paintOn(QPainter& painter) const;
    // The surface as an image of device pixels.
    QImage image() const;

private:
    struct Fill {
        QRegion visible;
        QRect bounds;  // of what is still visible
        QRgb colour;
    };

    QColor backColour_;
    double ratio_;
    QSize size_{1, 1};
    std::vector<Fill> fills_;
};

}  // namespace velk::qt
