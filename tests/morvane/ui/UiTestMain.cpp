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
