// The widget tests run inside one QApplication, on Qt's offscreen platform
// unless the environment names another.
#include <QApplication>
#include <gtest/gtest.h>

#include "morvane/ui/CMorvaneApp.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CMorvaneApp::ApplyFont();
    return RUN_ALL_TESTS();
}
