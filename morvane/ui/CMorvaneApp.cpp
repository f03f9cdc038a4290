#include "morvane/ui/CMorvaneApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QScreen>
#include <thread>

#include "morvane/app/CCallbackBridge.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/MorvaneIcon.h"

CMorvaneApp::CMorvaneApp() = default;

CMorvaneApp::~CMorvaneApp()
{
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
    ApplyFont();
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QApplication::setWindowIcon(MorvaneIcon());

    // Kest's callbacks reach the window thread as queued calls.
    m_windowReceiver = std::make_unique<QObject>();
    QObject* receiver = m_windowReceiver.get();
    m_bridge = std::make_unique<CCallbackBridge>(
        [receiver](CCallbackBridge::Task task) {
            QMetaObject::invokeMethod(receiver, std::move(task), Qt::QueuedConnection);
        },
        std::this_thread::get_id());
    m_document = std::make_unique<CMorvaneDoc>();
    m_frame = std::make_unique<CMainFrame>(*m_document, *m_bridge);
    const QScreen* screen = QGuiApplication::primaryScreen();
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
    // Engine threads may wait in a callback for the window thread: release
    // them first, then release Kest while the message tree that its
    // callbacks name still exists, and only then take the windows down.
    if (m_bridge)
        m_bridge->Shut();
    if (m_document) {
        m_document->GetHandle().Release();
        m_document->JoinCloseWorkers();
    }
    m_frame.reset();
    m_document.reset();
    m_bridge.reset();
    m_windowReceiver.reset();
}
