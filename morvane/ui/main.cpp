// Morvane, the SECS-II / HSMS message simulator.
#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

#include "morvane/ui/CMorvaneApp.h"

namespace {

constexpr const char* kNoDisplay =
    "Morvane needs a graphical display: set DISPLAY or WAYLAND_DISPLAY (or run it under "
    "xvfb-run).\n";

bool HasDisplay()
{
    // A platform the user names (offscreen, vnc, ...) needs no display.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the platform starts, its messages are held back: a display that is
// named but cannot be reached ends the program with one line, not with the
// platform's list of plug-ins.
QByteArray g_startMessages;

void StartMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs("Morvane cannot open the graphical display named by DISPLAY or "
                   "WAYLAND_DISPLAY.\n",
                   stderr);
        std::_Exit(1);
    }
    g_startMessages += message.toLocal8Bit() + '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    QtMessageHandler previous = qInstallMessageHandler(StartMessageHandler);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    if (!g_startMessages.isEmpty())
        std::fputs(g_startMessages.constData(), stderr);

    int result = 1;
    {
        CMorvaneApp morvane;
        if (morvane.InitInstance())
            result = application.exec();
        morvane.ExitInstance();
    }
    return result;
}
