#pragma once

#include <memory>

class CMainFrame;
class CMorvaneDoc;
class WindowTasks;

// The application: makes the document, then the main window with its four
// views, and takes them down again in the reverse order. Window thread only.
class CMorvaneApp
{
public:
    CMorvaneApp();
    ~CMorvaneApp();
    CMorvaneApp(const CMorvaneApp&) = delete;
    CMorvaneApp& operator=(const CMorvaneApp&) = delete;

    // The program's font: one that holds the Chinese texts whatever the
    // host's locale. Needs the QApplication.
    static void ApplyFont();

    // Document, main window, the views' initial update; then shows the
    // window when `show` is set. True once the window exists: nothing here
    // fails short of an exception.
    bool InitInstance(bool show = true);
    // Takes the main window down, then the document. The message tree's
    // commands end communication as they go (CCommLifetime::ShutDown).
    void ExitInstance();

    CMorvaneDoc* Document() const { return m_document.get(); }
    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    // Declared in the order of their making; ExitInstance takes them down in
    // the reverse order. The window thread's receiver of posted tasks outlives
    // every thread that could post to it.
    std::unique_ptr<WindowTasks> m_windowTasks;
    std::unique_ptr<CMorvaneDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
};
