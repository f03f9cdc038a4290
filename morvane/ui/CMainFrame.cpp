/*
 * Builds the main window: a horizontal splitter with the message tree on the left and a vertical
 * splitter on the right that stacks the item editor, the history list and the log. The constructor
 * registers those four views with the document. Menu items and the frame's keys go through
 * AddCommand to OnCommand. OnCommand broadcasts the main commands to every view through the
 * document and handles saving, pane focus, the about box and exit itself. InitialUpdate and
 * LayOutPanes are left for the caller to run once the frame exists. The destructor unregisters the
 * views before they go.
 */
#include "morvane/ui/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CAboutDlg.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "morvane/ui/MorvaneIcon.h"

CMainFrame::CMainFrame(CMorvaneDoc& document, QWidget* parent)
    : QMainWindow(parent)
    , m_document(document)
{
    setWindowTitle(QStringLiteral("Morvane"));
    setWindowIcon(MorvaneIcon());

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Neither splitter lets a pane be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_treeView = new CSxFyTreeView(document, m_splitter);
    m_rightSplitter = new QSplitter(Qt::Vertical, m_splitter);
    m_rightSplitter->setChildrenCollapsible(false);
    m_itemView = new CMessageDataTreeView(document, m_rightSplitter);
    m_historyView = new CRecvSendHistoryView(m_rightSplitter);
    m_logView = new CLogEditView(m_rightSplitter);
    setCentralWidget(m_splitter);
    // This order is the order F6 and Shift+F6 move the focus through.
    m_panes = {m_treeView, m_itemView, m_historyView, m_logView};

    // The views belong to the one document, in the order they were made;
    // the message tree comes first, so it runs a command before the other
    // views hear of it.
    m_document.AddView(m_treeView);
    m_document.AddView(m_itemView);
    m_document.AddView(m_historyView);
    m_document.AddView(m_logView);

    CreateMenu();
    CreateKeys();
}

CMainFrame::~CMainFrame()
{
    // The views are child widgets, deleted only after this body has run, so they are taken off the
    // document first; they are removed in the reverse of the order they were added.
    m_document.RemoveView(m_logView);
    m_document.RemoveView(m_historyView);
    m_document.RemoveView(m_itemView);
    m_document.RemoveView(m_treeView);
}

QAction* CMainFrame::AddCommand(QWidget* owner, const char* text, int id)
{
    // The action's parent is `owner`, so the menu or the frame deletes it. Adding it to a menu
    // shows it as an item; adding it to the frame makes its shortcut work anywhere in the window.
    auto* action = new QAction(QString::fromUtf8(text), owner);
    action->setData(id);
    // The id is captured by the lambda, and `this` is the context, so the connection ends with the
    // frame.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    owner->addAction(action);
    return action;
}

void CMainFrame::CreateMenu()
{
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("加载/保存(&F)"));
    QAction* open = AddCommand(file, "打开SML(&O)...", ID_SML_OPEN);
    // Ctrl+O belongs to the open item itself, so the menu shows it beside the item.
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(file, "保存(&S)", ID_SML_SAVE);
    file->addSeparator();
    file->addSeparator();
    AddCommand(file, "退出(&X)", ID_APP_EXIT);

    QMenu* comm = menuBar()->addMenu(QString::fromUtf8("通讯启用/禁用(&C)"));
    AddCommand(comm, "启用通讯(&E)", ID_COMM_ENABLE);
    AddCommand(comm, "关闭通讯(&C)", ID_COMM_CLOSE);

    QMenu* settings = menuBar()->addMenu(QString::fromUtf8("参数设置(&V)"));
    AddCommand(settings, "参数配置(&C)", ID_COMM_CONFIG);

    QMenu* help = menuBar()->addMenu(QString::fromUtf8("帮助(&H)"));
    AddCommand(help, "关于 Morvane(&A)...", ID_APP_ABOUT);
}

void CMainFrame::CreateKeys()
{
    // The frame's own keys. Ctrl+O is the open item's; the edit keys are the
    // log pane's own; Ctrl+N is left unbound, so it does nothing.
    QAction* save = AddCommand(this, "", ID_FILE_SAVE);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* next = AddCommand(this, "", ID_NEXT_PANE);
    next->setShortcut(QKeySequence(Qt::Key_F6));
    QAction* previous = AddCommand(this, "", ID_PREV_PANE);
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

void CMainFrame::OnCommand(int id)
{
    if (IsMainCommand(id)) {
        // Every id that IsMainCommand accepts goes to all views as the hint, with no sender and no
        // pointer; the frame does nothing more with it.
        m_document.UpdateAllViews(nullptr, id, nullptr);
        return;
    }
    switch (id) {
    case ID_FILE_SAVE:
        // Saving the document itself would write an empty file over the one
        // chosen; the key saves the message library instead.
        OnCommand(ID_SML_SAVE);
        break;
    case ID_NEXT_PANE:
        MoveFocus(1);
        break;
    case ID_PREV_PANE:
        MoveFocus(-1);
        break;
    case ID_APP_ABOUT: {
        CAboutDlg about(this);
        about.exec();
        break;
    }
    case ID_APP_EXIT:
        // close() goes through closeEvent, so the menu's exit also asks about a changed library.
        close();
        break;
    default:
        break;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // SaveModified decides: true lets the window close, and false keeps it open.
    if (m_treeView->Commands().SaveModified())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::MoveFocus(int step)
{
    const int count = static_cast<int>(m_panes.size());
    int current = -1;
    for (int i = 0; i < count; ++i) {
        QWidget* pane = m_panes[static_cast<size_t>(i)];
        // A pane counts as current when it has the focus or holds the focus widget, so focus
        // inside a pane's child also counts.
        if (pane->hasFocus() || pane->isAncestorOf(QApplication::focusWidget()))
            current = i;
    }
    // With no pane focused, F6 goes to the first pane and Shift+F6 to the last; otherwise the step
    // wraps. With four panes, current 0 and step -1: (0 - 1 + 4) % 4 = 3, which is the log.
    const int next = current < 0 ? (step > 0 ? 0 : count - 1) : (current + step + count) % count;
    m_panes[static_cast<size_t>(next)]->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::InitialUpdate()
{
    m_treeView->OnInitialUpdate();
    m_itemView->OnInitialUpdate();
    m_historyView->OnInitialUpdate();
    m_logView->OnInitialUpdate();
}

void CMainFrame::LayOutPanes()
{
    // Before the window is first laid out the splitters have no size yet;
    // the window's own size gives the same proportions.
    const bool laidOut = m_splitter->width() > 0 && m_rightSplitter->height() > 0;
    const int width = laidOut ? m_splitter->width() : this->width();
    // A width of 1000 gives the tree 200 pixels and the right side 800.
    const int left = static_cast<int>(width * 0.2);
    m_splitter->setSizes({left, width - left});
    const int height = laidOut ? m_rightSplitter->height() : this->height();
    const int top = static_cast<int>(height * 0.3);
    // A height of 600 gives the item editor 180, the history 180 and the log 240 pixels.
    m_rightSplitter->setSizes({top, top, height - 2 * top});
}
