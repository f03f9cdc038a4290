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

// Qt is not built for the sanitizers. It hands work between its own threads
// (its thread pool, queued calls) with atomics ThreadSanitizer cannot see, so
// every such hand-over looks like a race; the core's threads are checked
// without Qt in its own tests. The D-Bus library beneath Qt's X11 platform
// keeps allocations for the life of the process. The C library frees an ended
// thread's thread-local blocks of run-time loaded libraries (the engine's) when
// it reuses that thread's stack, a hand-over the sanitizer does not see either.
// Built in rather than given through the environment, so that every way of
// starting a test has them.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\n"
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
