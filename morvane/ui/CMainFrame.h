#pragma once

#include <QMainWindow>
#include <vector>

class QAction;
class QSplitter;
class CMorvaneDoc;
class CSxFyTreeView;
class CMessageDataTreeView;
class CRecvSendHistoryView;
class CLogEditView;

// The main window: the message tree on the left; the item editor, the history
// list and the log stacked on the right; the main menu and the frame's keys;
// no toolbar, no status bar. The five main commands are broadcast to the
// views through the document, which is how the message tree receives them.
// Window thread only.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CMorvaneDoc& document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Runs a command id as the menu or a key would.
    void OnCommand(int id);

    // The initial update of every view, in the order the views were made.
    void InitialUpdate();

    // Sizes the panes from the window's size: tree 20% of the width; item
    // editor and history 30% of the height each, the log the rest.
    void LayOutPanes();

    // The panes, in the order F6 moves through them.
    const std::vector<QWidget*>& Panes() const { return m_panes; }
    CSxFyTreeView* TreeView() const { return m_treeView; }
    CMessageDataTreeView* ItemView() const { return m_itemView; }
    CRecvSendHistoryView* HistoryView() const { return m_historyView; }
    CLogEditView* LogView() const { return m_logView; }
    QSplitter* Splitter() const { return m_splitter; }
    QSplitter* RightSplitter() const { return m_rightSplitter; }

protected:
    // Quitting asks first about a changed library; the answer may keep the
    // window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    void CreateKeys();
    QAction* AddCommand(QWidget* owner, const char* text, int id);
    void MoveFocus(int step);

    CMorvaneDoc& m_document;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_rightSplitter = nullptr;
    CSxFyTreeView* m_treeView = nullptr;
    CMessageDataTreeView* m_itemView = nullptr;
    CRecvSendHistoryView* m_historyView = nullptr;
    CLogEditView* m_logView = nullptr;
    std::vector<QWidget*> m_panes;
};
