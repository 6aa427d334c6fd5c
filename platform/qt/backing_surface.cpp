#include "platform/qt/backing_surface.h"

#include <algorithm>
#include <cstring>

namespace velk {

BackingSurface::BackingSurface(QColor backColour, double devicePixelRatio)
    : backColour_(backColour), image_(1, 1, QImage::Format_RGB32) {
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.fill(backColour_);
}

void BackingSurface::resize(QSize devicePixels) {
    if (devicePixels == image_.size()) return;
    QImage grown(devicePixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.setDevicePixelRatio(image_.devicePixelRatio());
    grown.fill(backColour_);
    const int rows = std::min(grown.height(), image_.height());
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(grown.width(), image_.width())) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(grown.scanLine(y), image_.constScanLine(y), rowBytes);
    image_ = std::move(grown);
}

// Pixels are written directly: a painter on an image with a device pixel
// ratio would scale the box back to logical pixels.
void BackingSurface::fillBox(QRect devicePixels, QColor colour) {
    const QRect box = devicePixels.normalized().intersected(image_.rect());
    if (box.isEmpty()) return;
    const QRgb pixel = colour.rgb();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + box.left(), row + box.right() + 1, pixel);
    }
}

}  // namespace velk
