/*
 * Turns palette-indexed pixel art, stored row by row, into Qt images and gathers two of them into
 * one icon.
 */
#include "platform/qt/window_icon.h"

#include "icon_art.h"

namespace velk::qt {

QImage toQImage(const art::Image& image) {
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t index = image.indices[y * image.width + x];
            // The transparent index is tested before the mask, which would turn it into an
            // ordinary palette entry.
            row[x] = index == art::kTransparent ? qRgba(0, 0, 0, 0) : (0xFF000000u | art::kPalette[index & 0x0F]);
        }
    }
    return result;
}

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(toQImage(art::kWindow32)));
    icon.addPixmap(QPixmap::fromImage(toQImage(art::kWindow16)));
    return icon;
}

}  // namespace velk::qt
