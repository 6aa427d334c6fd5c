// The reference for the Qt window: a plain dialog with the same six controls,
// sized to the screen, showing a screen-sized image of the same bands. It has
// none of the program's own parts (layout table, twip scale, handlers).
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

class PlainDialog : public QDialog {
public:
    // Needs the QApplication to exist already, since it asks for the primary screen. The controls
    // are children of the dialog, which deletes them.
    PlainDialog() {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        bands_ = QImage(screen, QImage::Format_RGB32);
        // Rounded up so that the bands overwrite every row of the image, whose pixels start out
        // uninitialised: a height of 1080 gives 18, and 63 times 18 is 1134.
        const int bandHeight = (screen.height() + 62) / 63;
        for (int band = 0; band < 63; ++band) {
            const int blue = std::max(0, 255 - 4 * band);
            // The painter is a temporary: it has let go of the image before the next band opens
            // another one on it.
            QPainter(&bands_).fillRect(0, band * bandHeight, screen.width(), bandHeight, QColor(0, 0, blue));
        }
        auto* intro = new QLabel("This is a very stripped down install program to keep the size minimal.", this);
        intro->setWordWrap(true);
        intro->setGeometry(0, 0, 513, 73);
        auto* instruction = new QLabel("Please enter the name of the folder in which Velk 3.x is installed.", this);
        instruction->setWordWrap(true);
        instruction->setGeometry(0, 80, 313, 41);
        auto* folder = new QLineEdit("/opt/velk/", this);
        folder->setGeometry(320, 80, 209, 25);
        auto* cancel = new QPushButton("<<  &Cancel", this);
        cancel->setGeometry(0, 112, 129, 33);
        auto* install = new QPushButton("&Install    >>", this);
        install->setGeometry(136, 112, 137, 33);
        install->setDefault(true);
        auto* status = new QLabel("Ready to begin", this);
        status->setGeometry(312, 112, 217, 25);
        for (QLabel* label : {intro, instruction, status}) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
        }
        setWindowTitle("Upgrade Velk");
        // Qt need not clear the background first, because paintEvent covers the whole window; that
        // holds only while the fixed size equals the image's.
        setAttribute(Qt::WA_OpaquePaintEvent);
        move(0, 0);
        setFixedSize(screen);
        install->setFocus();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, bands_); }

private:
    QImage bands_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PlainDialog dialog;
    dialog.show();
    // Returns once the window is closed, by Esc or its frame: neither button is connected to
    // anything.
    return application.exec();
}
