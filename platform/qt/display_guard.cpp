#include "platform/qt/display_guard.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velk::qt {
namespace {

struct HeldMessage {
    QtMsgType type;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage>* heldMessages = nullptr;
std::string program;
int quietStatus = -1;  // the status to end with saying nothing, where the program has spoken; else -1

void reportNoDisplay() {
    if (quietStatus >= 0) std::_Exit(quietStatus);
    const QByteArray display = qgetenv("DISPLAY");
    const std::string which = display.isEmpty() ? std::string("DISPLAY is not set")
                                                : "cannot open display " + display.toStdString();
    // The hint names only ways that reach a screen someone can type on: a virtual one would show the window
    // where no key can reach it, and the program would wait for ever.
    std::fprintf(stderr,
                 "%s: no window system to show the window on (%s); run it in a terminal of your desktop, "
                 "or over ssh -X from one\n",
                 program.c_str(), which.c_str());
    std::fflush(stderr);
    std::_Exit(posixExitStatusOf(Outcome::NoWindow));
}

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) reportNoDisplay();
    heldMessages->append({type, text});
}

void guard(const char* programPath, int statusWithoutDisplay) {
    program = programPath;
    quietStatus = statusWithoutDisplay;
    heldMessages = new QList<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdMessage);
}

}  // namespace

DisplayGuard::DisplayGuard(const char* programPath) {
    guard(programPath, -1);
}

DisplayGuard::DisplayGuard(const char* programPath, Outcome endingWithoutDisplay) {
    guard(programPath, posixExitStatusOf(endingWithoutDisplay));
}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : *heldMessages) {
        const QMessageLogContext context;
        qt_message_output(message.type, context, message.text);
    }
    delete heldMessages;
    heldMessages = nullptr;
}

}  // namespace velk::qt
