// The whole main window on a real (virtual) X display: screenshots of the
// window and of each dialog.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "Screenshots.h"
#include "morvane/ui/CAboutDlg.h"
#include "morvane/ui/CAddSxFyDlg.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CSecsConfigDlg.h"
#include "morvane/ui/CSmlAddDataDlg.h"

namespace {

const QString kArtifacts = QStringLiteral(MORVANE_ARTIFACTS);

template <typename Dialog>
void ShootDialog(Dialog& dialog, const char* name)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(100);
    EXPECT_TRUE(SaveScreenshot(&dialog, kArtifacts, QString::fromUtf8(name)));
    dialog.reject();
}

TEST(MainWindowDisplay, Screenshots)
{
    CMorvaneApp app;
    ASSERT_TRUE(app.InitInstance(true));
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(200);
    EXPECT_TRUE(SaveScreenshot(frame, kArtifacts, QStringLiteral("morvane-main")));

    CAboutDlg about(frame);
    ShootDialog(about, "morvane-about");
    CAddSxFyDlg add(frame);
    ShootDialog(add, "morvane-add-message");
    CSecsConfigDlg config(frame);
    ShootDialog(config, "morvane-settings");
    CSmlAddDataDlg value(frame);
    value.SetValue("U4 9 10 100");
    ShootDialog(value, "morvane-item-value");
}

}  // namespace
