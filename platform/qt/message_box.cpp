#include "platform/qt/message_box.h"

#include <QMessageBox>

#include "platform/qt/qt_text.h"

namespace velk {

void showMessageBox(QWidget& owner, std::string_view prompt, std::string_view title) {
    QMessageBox box(&owner);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(toQString(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQString(prompt));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

}  // namespace velk
