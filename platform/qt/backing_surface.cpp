#include "platform/qt/backing_surface.h"

#include <QPainter>
#include <algorithm>

namespace velk::qt {

BackingSurface::BackingSurface(QColor backColour, double devicePixelRatio)
    : backColour_(backColour), ratio_(devicePixelRatio) {}

void BackingSurface::resize(QSize devicePixels) {
    size_ = devicePixels.expandedTo(QSize(1, 1));
    const QRect all(QPoint(0, 0), size_);
    for (Fill& fill : fills_) {
        if (all.contains(fill.bounds)) continue;
        fill.visible &= all;
        fill.bounds = fill.visible.boundingRect();
    }
    fills_.erase(std::remove_if(fills_.begin(), fills_.end(), [](const Fill& fill) { return fill.visible.isEmpty(); }),
                 fills_.end());
}

void BackingSurface::fillBox(QRect devicePixels, QColor colour) {
    const QRect box = devicePixels.normalized().intersected(QRect(QPoint(0, 0), size_));
    if (box.isEmpty()) return;
    for (Fill& fill : fills_) {
        if (!fill.bounds.intersects(box)) continue;
        fill.visible -= box;
        fill.bounds = fill.visible.boundingRect();
    }
    fills_.erase(std::remove_if(fills_.begin(), fills_.end(), [](const Fill& fill) { return fill.visible.isEmpty(); }),
                 fills_.end());
    fills_.push_back({QRegion(box), box, colour.rgb()});
}

// Device pixel edges divided by the ratio land on logical coordinates that
// the raster engine rounds back to the same device pixels.
void BackingSurface::paintOn(QPainter& painter) const {
    painter.fillRect(QRectF(0, 0, size_.width() / ratio_, size_.height() / ratio_), backColour_);
    for (const Fill& fill : fills_)
        for (const QRect& part : fill.visible)
            painter.fillRect(
                QRectF(part.x() / ratio_, part.y() / ratio_, part.width() / ratio_, part.height() / ratio_),
                QColor::fromRgb(fill.colour));
}

// Pixels are written directly: a painter on an image with a device pixel
// ratio would scale the boxes back to logical pixels.
QImage BackingSurface::image() const {
    QImage image(size_, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio_);
    image.fill(backColour_);
    for (const Fill& fill : fills_)
        for (const QRect& part : fill.visible)
            for (int y = part.top(); y <= part.bottom(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::fill(row + part.left(), row + part.right() + 1, fill.colour);
            }
    return image;
}

}  // namespace velk::qt
