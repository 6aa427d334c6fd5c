#pragma once
#include <QIcon>
#include <QImage>

namespace velk::art {
struct Image;
}

namespace velk::qt {

// One image of the program's pixel art, transparent where nothing is drawn.
QImage toQImage(const art::Image& image);

// The program's icon in the sizes it is drawn in, 32 and 16 pixels.
QIcon programIcon();

}  // namespace velk::qt
