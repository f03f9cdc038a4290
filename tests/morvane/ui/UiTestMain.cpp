// The widget tests run inside one QApplication, on Qt's offscreen platform
// unless the environment names another.
#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

#include "ModalWatch.h"
#include "morvane/ui/CMorvaneApp.h"

namespace {

// A window that stays open this long was opened by no test that answers it.
constexpr int kLastResortMs = 30000;

}  // namespace

// Qt, and the GLib event loop beneath it, are not built for the sanitizers:
// their own reads and writes are not seen, and neither is how they hand work
// between their threads (the painting pool, posted events, GLib's per-thread
// blocks). What the sanitizer does see of them are the calls they make into
// the C library (allocations, frees, copies), which therefore look
// unordered; called_from_lib leaves out just those calls made by these
// libraries themselves. Every access of the program's own code is still
// checked, on the window thread too, whatever Qt or GLib frames lie beneath
// it: a race between an engine thread and window code is reported
// (TsanRaceCheck). The program's own hand-over of tasks to the window
// thread tells the sanitizer of Qt's ordering itself (WindowTasks). The C
// library frees an ended thread's thread-local blocks of run-time loaded
// libraries (the engine's) when it reuses that thread's stack, a hand-over
// the sanitizer does not see either. The D-Bus library beneath Qt's X11
// platform keeps allocations for the life of the process. Built in rather
// than given through the environment, so that every way of starting a test
// (the window tests, the soak, the race check) has them.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n"
           "called_from_lib:libglib-2.0.so\n"
           "race:_dl_deallocate_tls\n";
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CMorvaneApp::ApplyFont();
    ModalWatch lastResort([](QWidget*) {}, kLastResortMs);
    const int result = RUN_ALL_TESTS();
    if (lastResort.TimedOut()) {
        std::fputs("a dialog or menu was left open and closed by force\n", stderr);
        return 1;
    }
    return result;
}
