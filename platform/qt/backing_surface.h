#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

namespace velk {

// What has been drawn on the window, in device pixels. The window shows it on
// every paint, so drawings outlast anything that covers the window.
class BackingSurface {
public:
    BackingSurface(QColor backColour, double devicePixelRatio);

    // Keeps what is drawn where old and new size overlap; the rest is back colour.
    void resize(QSize devicePixels);
    // Fills the box, corners included, clipped to the surface.
    void fillBox(QRect devicePixels, QColor colour);

    const QImage& image() const { return image_; }

private:
    QColor backColour_;
    QImage image_;
};

}  // namespace velk
