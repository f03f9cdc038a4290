/*
 * Sets the program up: it maps the large blocks and sets the font, name and icon, then makes the
 * task receiver, the document (whose callbacks are posted through that receiver), and the main
 * window sized to four fifths of the screen. Teardown resets them in reverse order.
 */
#include "morvane/ui/CMorvaneApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/LargeBlocks.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/MorvaneIcon.h"
#include "morvane/ui/WindowTasks.h"

CMorvaneApp::CMorvaneApp() = default;

CMorvaneApp::~CMorvaneApp()
{
    // Resetting an empty unique_ptr does nothing, so this runs harmlessly after an earlier
    // ExitInstance.
    ExitInstance();
}

void CMorvaneApp::ApplyFont()
{
    QFont font = QApplication::font();
    // Named first so that Chinese texts never depend on the host's language
    // settings for a font that holds them.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback"), font.family()});
    font.setPointSize(10);
    QApplication::setFont(font);
}

bool CMorvaneApp::InitInstance(bool show)
{
    MapLargeBlocks();
    ApplyFont();
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setWindowIcon(MorvaneIcon());

    // Kest's callbacks reach the window thread as posted events.
    m_windowTasks = std::make_unique<WindowTasks>();
    WindowTasks* tasks = m_windowTasks.get();
    m_document = std::make_unique<CMorvaneDoc>(
        [tasks](CCallbackBridge::Task task) { tasks->Post(std::move(task)); });
    m_frame = std::make_unique<CMainFrame>(*m_document);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 1280 by 800 is assumed, so the window starts at 1024 by 640.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    m_frame->resize(available * 4 / 5);
    m_frame->InitialUpdate();
    if (show)
        m_frame->show();
    m_frame->LayOutPanes();
    return true;
}

void CMorvaneApp::ExitInstance()
{
    m_frame.reset();
    m_document.reset();
    m_windowTasks.reset();
}
