#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "morvane/app/CCommSteps.h"
#include "morvane/app/CDocumentView.h"
#include "morvane/app/CMessageTreeWindow.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/CSecsMessageSink.h"
#include "morvane/app/CSxFyMenu.h"
#include "morvane/app/CSxFyTree.h"
#include "morvane/app/CSxFyTreeUi.h"
#include "morvane/app/ItemText.h"
#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/RECV_MSG_DATA.h"

// Texts the commands show.
inline constexpr const char* kCommEnabledText = "建立通讯";
inline constexpr const char* kCommClosedText = "关闭通讯";
inline constexpr const char* kSendErrorText = "发送错误";
inline constexpr const char* kReplyErrorText = "答复错误";
inline constexpr const char* kEnableErrorText = "启用通讯错误";
inline constexpr const char* kDuplicateNameText = "添加失败，存在相同的名称对象";
inline constexpr const char* kSaveChangesText = "是否保存对消息库的更改？";

// Everything the message tree does besides drawing: the library commands
// (open, save, add, delete, automatic reply, needs reply), the communication
// commands (settings, enable, close, send) and the handling of received
// messages and states with the automatic reply.
//
// It is the message tree's view in the document: add it to the document
// (first, before the other views) so that it receives the hints, or let the
// window's view forward OnUpdate to it. It raises the "other views" hints
// with itself as the sender. The window draws `Tree()` and forwards clicks,
// right-clicks and the menu's commands; dialogs and message boxes go through
// the CSxFyTreeUi.
//
// The communication steps (enabling, closing, sending, each received message
// with its automatic reply, each state) run in the order they come
// (CCommSteps): a send of a large message runs on a send worker of the
// document's CCommLifetime, and the steps after it wait for its result, the
// window does not.
//
// Threads: everything runs on the window thread but Prepare, which Kest's
// callbacks call on their own thread, and the Kest call of a large send,
// which runs on a send worker with copies of what it needs. The callbacks
// reach OnSecsMessage (or what Prepare returned) through Window() and the
// document's bridge; when and whether an enabling runs is the document's
// CCommLifetime's to say. A display text of megabytes is made on a worker of
// its own (SharedTextFuture). No lock of its own.
class CSxFyTreeCommands : public CDocumentView, public CSecsMessageSink
{
public:
    CSxFyTreeCommands(CMorvaneDoc& doc, CSxFyTreeUi& ui);
    // Kest's callbacks report to Window(), which goes with this object:
    // communication is ended first (CCommLifetime::ShutDown), so that no
    // release still running can call into a window that is gone.
    ~CSxFyTreeCommands() override;
    CSxFyTreeCommands(const CSxFyTreeCommands&) = delete;
    CSxFyTreeCommands& operator=(const CSxFyTreeCommands&) = delete;

    CSxFyTree& Tree() { return m_tree; }
    // The user pointer of Kest's callbacks.
    CMessageTreeWindow* Window() { return &m_window; }

    // Hints: reload and add rebuild the tree; the main commands run.
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;
    // WM_SECS_RECEIVE and WM_SECS_STATE.
    void OnSecsMessage(int message, const void* param1, const void* param2) override;
    // A received message is read on the engine thread that delivers it (any
    // thread; touches no member), and its display text made there, or for a
    // large one started on a worker; the window thread then only hands it on
    // (OnMessageReceived) and answers it, without waiting for that text.
    std::function<void()> Prepare(int message, const void* param2) override;

    // A left click: on a message node, shows that message in the item editor.
    void OnClick(CTreeNodeRef node);
    // A right click: the menu to show (on every node and on empty space).
    std::optional<CContextMenu> OnRClick(CTreeNodeRef node);
    // A command of the context menu or one of the five main commands.
    void OnCommand(int id);

    // Library commands. Opening another library first asks, through
    // SaveModified, about the changes of the one shown; blocks of the file
    // that could not be read are named in a message box once it is shown.
    void OnOpenSml();
    void OnSaveSml() { SaveLibrary(); }
    // Saves the library to a file the user chooses; true when it was saved
    // (the modified flag is then cleared). A library holding messages that
    // would not read back as they are is not saved: a message box names them.
    bool SaveLibrary();
    // Before the library shown is discarded (another is opened, the program
    // quits): true when it may go: it is unchanged since it was opened or
    // saved, or the user saved it or chose to discard the changes.
    bool SaveModified();
    void OnAddMessage();
    void OnDeleteMessage();
    void OnSetAutoReply();
    void OnNeedReply() { SetNeedsReply(true); }
    void OnNoReply() { SetNeedsReply(false); }
    void ShowMessage(const std::string& sxfy, const std::string& name);
    std::list<SML_DATA> FindSmlList(const std::string& sxfy) const;
    // The first message of that name in the group of that exact text; false
    // (and *message as it was) when there is none.
    bool FindSml(const std::string& sxfy, const std::string& name, SML_DATA* message) const;

    // Communication commands and traffic.
    void OnCommConfig();
    // While a close still releases, the enabling waits for that release
    // (the window does not) and a close before it ends cancels it.
    void OnCommEnable();
    void OnCommClose();
    void OnSend();
    void OnReceiveMessage(const char* messageList);
    void OnMessageReceived(RECV_MSG_DATA record);
    void AutoReply(RECV_MSG_DATA record);
    // A state goes to the other views, except a "state_Disconnect" with no
    // connection ("state_Connect" or "state_Select") since the last one: a
    // close after the peer had dropped would read as a second drop.
    void OnCommState(const char* stateName);
    // A failed enabling, send or reply becomes a log line with its code; 0
    // is no failure and writes nothing.
    void ReportCommError(int code, const std::string& text);

    // The record of a message sent, as the other views are handed it. Its
    // display text is made at once for a small item text; for one of more
    // than kLargeItemText bytes it is made on a worker (smlDisplayLater),
    // as it would hold the window for a good part of a second; that worker
    // then holds the item text, and the record's smlText is empty.
    static LOG_MSG_DATA SentRecord(std::string sxfy, std::string name, std::string smlText);
    static LOG_MSG_DATA SentRecord(std::string sxfy, std::string name,
                                   std::shared_ptr<const ItemText> smlText);
    // An item text of more bytes than this has its display text made on a
    // worker, and is sent from a send worker.
    static constexpr size_t kLargeItemText = 256 * 1024;

    // The six elements of Kest's message list text; false for any other text.
    static bool ParseReceived(const char* messageList, RECV_MSG_DATA* record);
    // The connection state code of a state name; 0 for an unknown one.
    static int StateCode(const char* stateName);
    static CFileDialogSetup OpenDialogSetup();
    static CFileDialogSetup SaveDialogSetup();
    // Empty when a message of these numbers goes out as the log shows it:
    // the HSMS header keeps 7 bits of the stream and 8 of the function.
    // Otherwise why not, for the log: "S200F1 的流号超出 0-127".
    static std::string HeaderProblem(int stream, int function);
    // Empty when every message of the library reads back from a file as it
    // is; otherwise the message box text that names those that do not.
    static std::string UnstorableText(const std::list<SxFy_DATA>& library);

    // The message last right-clicked, and the node hit.
    std::string m_strSelSxFy;
    std::string m_strSelName;
    CTreeNodeRef m_hitNode;

    // True while a large send's result is awaited and later steps wait.
    bool StepsHeld() const { return m_steps.Held(); }

private:
    // The display text of an item text: made now when it is small, else
    // started on a worker that holds the text.
    static void MakeDisplay(std::string itemText, SharedText* display, SharedTextFuture* later);
    static void MakeDisplay(std::shared_ptr<const ItemText> itemText, SharedText* display,
                            SharedTextFuture* later);
    // The stored message of that name in the group of that exact text, and
    // the automatic reply of a group, looked into without a copy; null when
    // there is none.
    const SML_DATA* StoredSml(const std::string& sxfy, const std::string& name) const;
    const SML_DATA* AutoReplyFor(const std::string& sxfy) const;
    // The menu's send of that message, in its turn.
    void Send(const std::string& sxfy, const std::string& name);
    // Hands `fill` room for a copy of an item text of `bytes` bytes: none
    // (ItemText::Fill copies) for a text of less than
    // ItemText::kLargePagesFrom bytes; for a larger one, room made on a
    // worker, the steps after this one waiting for it. `fill` looks the
    // message up again: the library may change meanwhile.
    void WithRoom(size_t bytes, std::function<void(std::shared_ptr<ItemText>)> fill);
    // A call into Kest that sends an item text; `wbit` tells whether the
    // stored message asks for a reply.
    using KestSend = std::function<int(CKestHandle& handle, bool wbit, const char* itemText)>;
    // Sends, in its turn, the stored message `find` gives once its room is
    // made (none, and nothing is sent: the library may change meanwhile)
    // through `send`, then logs it as sent under `sxfy`, or logs the failure
    // as `errorText` with its code.
    void SendStored(size_t bytes, std::function<const SML_DATA*()> find, KestSend send,
                    std::string sxfy, const char* errorText);
    // Runs `send` (a call into Kest) and hands its result to `done`: at once
    // for a small item text; on a send worker for one of more than
    // kLargeItemText bytes, the steps after this one waiting for `done`.
    void SendStep(std::function<int()> send, size_t textBytes, std::function<void(int)> done);
    void RebuildTree();
    void SetNeedsReply(bool needsReply);
    void RebuildHitGroup();
    void LogText(const std::string& text);
    // Creates the Kest interface object when there is none, hands it the
    // settings and the callbacks and starts it.
    void EnableNow();

    CMorvaneDoc& m_doc;
    CSxFyTreeUi& m_ui;
    CSxFyTree m_tree;
    CMessageTreeWindow m_window;
    CCommSteps m_steps;
    bool m_connected = false;  // a connection state since the last drop
};
