/*
 * Implements the message tree's commands and received-traffic handling on top of CMorvaneDoc.
 * Document hints and menu ids go through OnUpdate and OnCommand to the library, editing and
 * communication handlers. Library edits go to the document and then come back to the tree as
 * reload/add hints or as a direct group rebuild. Communication work is queued on m_steps so
 * enabling, closing, sends, received messages with their replies, and states keep their order.
 * Large copies and sends run through RunLater, with m_steps held until the completion resumes it.
 */
#include "morvane/app/CSxFyTreeCommands.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "common/wrapper/DecimalText.h"
#include "morvane/app/CommState.h"
#include "morvane/app/FileProblemText.h"
#include "morvane/app/ItemText.h"
#include "morvane/app/KestCallbacks.h"
#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/library/CSmlFile.h"
#include "morvane/library/SxFyText.h"

namespace {

constexpr const char* kOpenFailedText = "无法打开消息库文件：";

}  // namespace

CSxFyTreeCommands::CSxFyTreeCommands(CMorvaneDoc& doc, CSxFyTreeUi& ui)
    : m_doc(doc), m_ui(ui), m_window(doc.Comm().Bridge(), *this)
{
}

CSxFyTreeCommands::~CSxFyTreeCommands()
{
    m_doc.Comm().ShutDown();
}

void CSxFyTreeCommands::OnUpdate(CDocumentView*, long hint, const void*)
{
    // Reload and add both rebuild the whole tree; any other hint runs only when IsMainCommand
    // takes it as a command id.
    if (hint == HINT_RELOAD_SXFY || hint == HINT_ADD_SXFY)
        RebuildTree();
    else if (IsMainCommand(static_cast<int>(hint)))
        OnCommand(static_cast<int>(hint));
}

void CSxFyTreeCommands::OnSecsMessage(int message, const void*, const void* param2)
{
    if (message == WM_SECS_RECEIVE)
        OnReceiveMessage(static_cast<const char*>(param2));
    else if (message == WM_SECS_STATE)
        OnCommState(static_cast<const char*>(param2));
}

std::function<void()> CSxFyTreeCommands::Prepare(int message, const void* param2)
{
    // States need no work ahead: the empty function makes the window thread fall back to
    // OnSecsMessage.
    if (message != WM_SECS_RECEIVE)
        return {};
    RECV_MSG_DATA record;
    // A list that does not parse yields a no-op rather than an empty function, so the window
    // thread does not fall back to OnSecsMessage and parse it again.
    if (!ParseReceived(static_cast<const char*>(param2), &record))
        return [] {};
    // Once for the log and the history. For an item of megabytes that takes
    // seconds, and the automatic reply must not wait for it: a worker makes
    // it while the window hands the message on and answers it.
    MakeDisplay(std::move(record.smlText), &record.smlDisplay, &record.smlDisplayLater);
    // The display fields are set here, so OnMessageReceived skips MakeDisplay on the window
    // thread.
    return [this, record = std::move(record)]() mutable { OnMessageReceived(std::move(record)); };
}

void CSxFyTreeCommands::MakeDisplay(std::string itemText, SharedText* display,
                                    SharedTextFuture* later)
{
    // Up to kLargeItemText bytes (262144), the display text is made on the calling thread. A
    // longer text moves into a shared ItemText and goes on to the worker overload.
    if (itemText.size() <= kLargeItemText) {
        *display = SmlDisplayText(itemText);
        return;
    }
    MakeDisplay(ItemText::Take(std::move(itemText)), display, later);
}

void CSxFyTreeCommands::MakeDisplay(std::shared_ptr<const ItemText> itemText, SharedText* display,
                                    SharedTextFuture* later)
{
    // The same threshold is checked again because SentRecord calls this overload directly with an
    // already shared text.
    if (itemText->size() <= kLargeItemText) {
        *display = SmlDisplayText(itemText->c_str());
        return;
    }
    // The item text goes to the worker, not a copy: a fresh copy of
    // megabytes costs the window tens of milliseconds in page faults.
    *later = SharedTextFuture::Start(
        [item = std::move(itemText)] { return SmlDisplayText(item->c_str()); });
}

void CSxFyTreeCommands::OnCommand(int id)
{
    // Unknown ids fall to the default and do nothing.
    switch (id) {
    case ID_COMM_CONFIG:
        return OnCommConfig();
    case ID_SML_OPEN:
        return OnOpenSml();
    case ID_COMM_ENABLE:
        return OnCommEnable();
    case ID_COMM_CLOSE:
        return OnCommClose();
    case ID_SML_SAVE:
        return OnSaveSml();
    case ID_MSG_SEND:
        return OnSend();
    case ID_MSG_ADD:
        return OnAddMessage();
    case ID_MSG_DELETE:
        return OnDeleteMessage();
    case ID_MSG_SET_AUTO_REPLY:
        return OnSetAutoReply();
    case ID_MSG_NEED_REPLY:
        return OnNeedReply();
    case ID_MSG_NO_REPLY:
        return OnNoReply();
    default:
        return;
    }
}

// ---- the tree ---------------------------------------------------------------

void CSxFyTreeCommands::RebuildTree()
{
    m_tree.RebuildTree(m_doc.GetSxFyList());
}

void CSxFyTreeCommands::OnClick(CTreeNodeRef node)
{
    std::string sxfy, name;
    // ReadMessage fails for group nodes and empty space, so clicks there change nothing.
    if (m_tree.ReadMessage(node, &sxfy, &name))
        ShowMessage(sxfy, name);
}

std::optional<CContextMenu> CSxFyTreeCommands::OnRClick(CTreeNodeRef node)
{
    // A reference outside the tree counts as a click on empty space.
    m_hitNode = m_tree.Contains(node) ? node : CTreeNodeRef{};
    CContextMenu menu = SxFyMenu();
    // On a message node, the selected sxfy and name are overwritten and the full menu is returned.
    // Otherwise those fields keep the last message right-clicked, and the message-only items are
    // disabled.
    if (m_tree.ReadMessage(m_hitNode, &m_strSelSxFy, &m_strSelName))
        return menu;
    for (CMenuItem& item : menu.items) {
        if (item.id == ID_MSG_SEND || item.id == ID_MSG_SET_AUTO_REPLY ||
            item.id == ID_MSG_NEED_REPLY || item.id == ID_MSG_NO_REPLY || item.id == ID_MSG_DELETE)
            item.enabled = false;
    }
    return menu;
}

void CSxFyTreeCommands::ShowMessage(const std::string& sxfy, const std::string& name)
{
    // One copy of a body of megabytes, the current message's own; the views
    // read it during the hint and do not change the current message.
    if (!FindSml(sxfy, name, &m_doc.m_curSml))
        m_doc.m_curSml = SML_DATA{};
    // The pointer stays valid through the hint because the views do not change m_curSml.
    m_doc.UpdateAllViews(nullptr, HINT_SHOW_SML, m_doc.m_curSml.smlText.c_str());
}

std::list<SML_DATA> CSxFyTreeCommands::FindSmlList(const std::string& sxfy) const
{
    // The list is returned by value, copying every message of the group; StoredSml avoids that
    // where only a lookup is needed.
    return m_doc.GetGroup(sxfy).smlList;
}

bool CSxFyTreeCommands::FindSml(const std::string& sxfy, const std::string& name,
                                SML_DATA* message) const
{
    const SML_DATA* stored = StoredSml(sxfy, name);
    if (stored == nullptr)
        return false;
    *message = *stored;
    return true;
}

const SML_DATA* CSxFyTreeCommands::StoredSml(const std::string& sxfy, const std::string& name) const
{
    // Looked into, not copied: a group may hold messages of megabytes.
    const SxFy_DATA* group = m_doc.FindGroup(sxfy);
    if (group == nullptr)
        return nullptr;
    for (const SML_DATA& stored : group->smlList) {
        // Exact name match, first one in library order; captions play no part.
        if (stored.name == name)
            return &stored;
    }
    return nullptr;
}

// ---- library commands -------------------------------------------------------

CFileDialogSetup CSxFyTreeCommands::OpenDialogSetup()
{
    return CFileDialogSetup{"sml", "*.sml", "*.sml", true, false};
}

// The same extension as the open dialog's, so that a library saved without a
// typed extension can be opened again.
CFileDialogSetup CSxFyTreeCommands::SaveDialogSetup()
{
    return CFileDialogSetup{"sml", "", "*.sml", false, true};
}

void CSxFyTreeCommands::OnOpenSml()
{
    std::string path;
    if (!m_ui.AskOpenPath(OpenDialogSetup(), &path))
        return;
    std::list<SxFy_DATA> library;
    CSmlLoadReport report;
    // A failed load leaves the shown library and its unsaved changes untouched.
    if (!CSmlFile().Load(path, library, &report)) {
        m_ui.ShowMessageBox(kOpenFailedText + path + "\n" + ReadProblemText(path));
        return;
    }
    // Computed before the no-block check, so that box can also list the blocks dropped.
    const std::string dropped = DroppedBlocksText(report.dropped);
    // Text that holds no message is no library: it must not empty the one
    // shown. An empty file is an empty library.
    if (report.textWithoutBlock) {
        m_ui.ShowMessageBox(kOpenFailedText + path + "\n文件中没有可读取的消息" +
                            (dropped.empty() ? "" : "\n" + dropped));
        return;
    }
    // Asked only after the file has loaded and holds messages, so a failed open never prompts
    // about the current changes.
    if (!SaveModified())
        return;
    m_doc.SetSxFyList(std::move(library));
    // An edit in the item editor must never land on a message of the new
    // library that the user did not open.
    m_doc.m_curSml = SML_DATA{};
    // The editor is cleared before the tree reloads, so it never shows text from the old library.
    m_doc.UpdateAllViews(nullptr, HINT_SHOW_SML, "");
    m_doc.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    // Saving the library back would delete the dropped blocks from the file
    // for good: the user hears of them now, over the library as it was read.
    if (!dropped.empty()) {
        m_ui.ShowMessageBox("消息库文件：" + path + "\n" + dropped +
                            "\n保存消息库时不会写入这些消息块。");
    }
}

bool CSxFyTreeCommands::SaveLibrary()
{
    // Copied once, so the same list is both checked and written.
    const std::list<SxFy_DATA> library = m_doc.GetSxFyList();
    // Asked before the file dialog: no file is chosen for a save that cannot be made.
    if (const std::string unstorable = UnstorableText(library); !unstorable.empty()) {
        m_ui.ShowMessageBox(unstorable);
        return false;
    }
    std::string path;
    if (!m_ui.AskSavePath(SaveDialogSetup(), &path))
        return false;
    if (!CSmlFile().Save(path, library)) {
        // On failure the modified flag stays set, so SaveModified still treats the library as
        // changed.
        m_ui.ShowMessageBox("无法保存消息库文件：" + path + "\n" + WriteProblemText(path));
        return false;
    }
    m_doc.SetModifiedFlag(false);
    return true;
}

bool CSxFyTreeCommands::SaveModified()
{
    // An unchanged library may be discarded without asking.
    if (!m_doc.IsModified())
        return true;
    switch (m_ui.AskSaveChanges(kSaveChangesText)) {
    case CSaveChoice::Save:
        return SaveLibrary();
    case CSaveChoice::Discard:
        return true;
    case CSaveChoice::Cancel:
        // Cancel falls through to false, which keeps the current library.
        break;
    }
    return false;
}

std::string CSxFyTreeCommands::UnstorableText(const std::list<SxFy_DATA>& library)
{
    constexpr size_t kNamed = 20;  // a box of many more would not fit the screen
    const CSmlFile file;
    std::string names;
    size_t count = 0;
    for (const SxFy_DATA& group : library) {
        for (const SML_DATA& message : group.smlList) {
            // Each message CSmlFile says would not read back the same is counted.
            if (file.ReadsBackSame(message))
                continue;
            // Only the first kNamed are listed. With 25 such messages the box names 20 and then
            // adds the total count of 25.
            if (++count <= kNamed)
                names += "\n" + group.sxfy + " \"" + message.name + "\"";
        }
    }
    if (count == 0)
        return {};
    if (count > kNamed)
        names += "\n……共 " + std::to_string(count) + " 条";
    return "无法保存消息库：以下消息的数据有一行含有“#begin”或“#end”，存入文件后读回会不同。"
           "请修改这些消息后再保存。" +
           names;
}

void CSxFyTreeCommands::OnAddMessage()
{
    SML_DATA message;
    if (!m_ui.RunAddDialog(&message))
        return;
    // A false result is reported as a duplicate name, and no hint is raised.
    if (!m_doc.AddMessage(message, false)) {
        m_ui.ShowMessageBox(kDuplicateNameText);
        return;
    }
    // When this view is registered with the document, the hint returns to OnUpdate and the whole
    // tree is rebuilt.
    m_doc.UpdateAllViews(nullptr, HINT_ADD_SXFY, &message);
}

void CSxFyTreeCommands::OnDeleteMessage()
{
    SML_DATA message;
    // Uses the last message right-clicked. If it is no longer stored, nothing changes.
    if (!FindSml(m_strSelSxFy, m_strSelName, &message))
        return;
    // Only that node is removed, with the same keys the document then deletes by, so other groups
    // keep their state without a full rebuild.
    m_tree.RemoveMessageNode(m_strSelSxFy, m_strSelName);
    m_doc.DeleteMessage(message);
}

void CSxFyTreeCommands::OnSetAutoReply()
{
    if (!m_hitNode.IsMessage())
        return;
    // Only sxfy and name are filled; the remaining fields are empty strings.
    m_doc.SetAutoReply(SML_DATA{m_strSelSxFy, m_strSelName, "", "", ""});
    RebuildHitGroup();
}

void CSxFyTreeCommands::SetNeedsReply(bool needsReply)
{
    if (!m_hitNode.IsMessage())
        return;
    m_doc.SetNeedsReply(SML_DATA{m_strSelSxFy, m_strSelName, "", "", ""}, needsReply);
    RebuildHitGroup();
}

void CSxFyTreeCommands::RebuildHitGroup()
{
    // Rebuilds only the right-clicked group by its index, which opens it and selects its last
    // message.
    m_tree.RebuildGroupNodes(m_doc.GetGroup(m_strSelSxFy).smlList, m_hitNode.group);
}

// ---- communication ----------------------------------------------------------

void CSxFyTreeCommands::OnCommConfig()
{
    // A copy is edited, so a cancelled dialog leaves m_config unchanged.
    SECS_CONFIG_DATA settings = m_doc.m_config;
    if (m_ui.RunSettingsDialog(&settings))
        m_doc.m_config = settings;
}

void CSxFyTreeCommands::OnCommEnable()
{
    // Queued so an enable keeps its place among closes and sends; EnableNow runs when
    // Comm().Enable calls it.
    m_steps.Run([this] { m_doc.Comm().Enable([this] { EnableNow(); }); });
}

void CSxFyTreeCommands::EnableNow()
{
    CKestHandle handle = m_doc.GetHandle();
    const SECS_CONFIG_DATA settings = m_doc.m_config;
    handle.Create();
    handle.SetConfig(settings);
    // Callbacks are registered before Start with Window() as their user pointer, so events raised
    // once started have a target.
    handle.RegisterCallback("whenever_Receive", KestReceiveCallback, Window());
    handle.RegisterCallback("whenever_State", KestStateCallback, Window());
    const int result = handle.Start(settings, "");
    // Start returns 0 on success; any other code is logged with kEnableErrorText.
    if (result == 0)
        LogText(kCommEnabledText);
    else
        ReportCommError(result, kEnableErrorText);
}

void CSxFyTreeCommands::OnCommClose()
{
    m_steps.Run([this] {
        m_doc.Comm().Close();
        LogText(kCommClosedText);
    });
}

void CSxFyTreeCommands::OnSend()
{
    // Checked now, so a message no longer stored is never queued; Send looks it up again when its
    // turn comes.
    if (StoredSml(m_strSelSxFy, m_strSelName) == nullptr)
        return;
    // The keys are captured by value because another right-click may change m_strSelSxFy and
    // m_strSelName before this step runs.
    m_steps.Run([this, sxfy = m_strSelSxFy, name = m_strSelName] { Send(sxfy, name); });
}

void CSxFyTreeCommands::Send(const std::string& sxfy, const std::string& name)
{
    // The message as the library holds it when its turn comes.
    const SML_DATA* stored = StoredSml(sxfy, name);
    if (stored == nullptr)
        return;
    int stream = 0;
    int function = 0;
    SxFyToNumbers(stored->sxfy, &stream, &function);
    // e.g. S200F1 fails the stream range: the problem is logged and nothing is sent.
    if (const std::string problem = HeaderProblem(stream, function); !problem.empty()) {
        LogText(std::string(kSendErrorText) + "：" + problem);
        return;
    }
    // The stored size decides whether room is made on a worker. The lookup is repeated by key, and
    // the log names the message by the numbers it is sent with.
    SendStored(
        stored->smlText.size(), [this, sxfy, name] { return StoredSml(sxfy, name); },
        [stream, function](CKestHandle& handle, bool wbit, const char* itemText) {
            return handle.SendAsync(stream, function, wbit, itemText);
        },
        NumbersToSxFy(stream, function), kSendErrorText);
}

void CSxFyTreeCommands::SendStored(size_t bytes, std::function<const SML_DATA*()> find,
                                   KestSend send, std::string sxfy, const char* errorText)
{
    WithRoom(bytes, [this, find = std::move(find), send = std::move(send), sxfy = std::move(sxfy),
                     errorText](std::shared_ptr<ItemText> room) {
        // Looked up again, because the library may have changed while the room was made.
        const SML_DATA* message = find();
        if (message == nullptr)
            return;  // gone, or no longer the one to send, once its room was made
        std::shared_ptr<const ItemText> text = ItemText::Fill(std::move(room), message->smlText);
        SendStep(
            [handle = m_doc.GetHandle(), send, wbit = message->NeedsReply(), text]() mutable {
                return send(handle, wbit, text->c_str());
            },
            text->size(),
            [this, sxfy, name = message->name, text, errorText](int result) {
                if (result != 0) {
                    ReportCommError(result, errorText);
                    return;
                }
                const LOG_MSG_DATA record = SentRecord(sxfy, name, text);
                m_doc.UpdateAllViews(this, HINT_SEND_MSG, &record);
            });
    });
}

void CSxFyTreeCommands::WithRoom(size_t bytes, std::function<void(std::shared_ptr<ItemText>)> fill)
{
    // A fresh copy of tens of megabytes takes the window a page fault every
    // 4 KiB; a worker makes the room first, and the steps after this one
    // wait for it.
    if (bytes >= ItemText::kLargePagesFrom) {
        // A shared slot, because the worker fills it and the completion on the window thread reads
        // it.
        auto room = std::make_shared<std::shared_ptr<ItemText>>();
        // If RunLater refuses the work, control falls through to fill(nullptr) and the copy is
        // made on the window thread.
        if (m_doc.Comm().RunLater([room, bytes] { *room = ItemText::Reserve(bytes); },
                                  [this, room, fill] {
                                      m_steps.Resume([room, fill] { fill(std::move(*room)); });
                                  })) {
            // Hold keeps later steps waiting until the completion calls Resume.
            m_steps.Hold();
            return;
        }
    }
    fill(nullptr);
}

void CSxFyTreeCommands::SendStep(std::function<int()> send, size_t textBytes,
                                 std::function<void(int)> done)
{
    // Kest encodes the item text on the calling thread: for megabytes, half
    // a second and more. The steps behind this one wait for its result.
    auto result = std::make_shared<int>(0);
    // Strictly larger: 262144 bytes are sent inline, and 262145 bytes go to a worker when RunLater
    // accepts them.
    if (textBytes > kLargeItemText &&
        m_doc.Comm().RunLater([send, result] { *result = send(); },
                              [this, done, result] { m_steps.Resume([done, result] { done(*result); }); })) {
        m_steps.Hold();
        return;
    }
    done(send());
}

LOG_MSG_DATA CSxFyTreeCommands::SentRecord(std::string sxfy, std::string name, std::string smlText)
{
    return SentRecord(std::move(sxfy), std::move(name), ItemText::Take(std::move(smlText)));
}

LOG_MSG_DATA CSxFyTreeCommands::SentRecord(std::string sxfy, std::string name,
                                           std::shared_ptr<const ItemText> smlText)
{
    LOG_MSG_DATA record{std::move(sxfy), std::move(name), true, {}, {}, {}};
    // The worker of a large text holds it; the record keeps a small one.
    if (smlText->size() <= kLargeItemText)
        record.smlText = smlText->View();
    MakeDisplay(std::move(smlText), &record.smlDisplay, &record.smlDisplayLater);
    return record;
}

std::string CSxFyTreeCommands::HeaderProblem(int stream, int function)
{
    // e.g. stream 128 or function 256 yields a problem text; 0 is allowed for both.
    if (stream < 0 || stream > 127)
        return NumbersToSxFy(stream, function) + " 的流号超出 0-127";
    if (function < 0 || function > 255)
        return NumbersToSxFy(stream, function) + " 的功能号超出 0-255";
    return {};
}

bool CSxFyTreeCommands::ParseReceived(const char* messageList, RECV_MSG_DATA* record)
{
    std::vector<std::string> elements;
    // A null list is split as empty text. Anything that does not split cleanly into exactly six
    // elements is rejected.
    if (ListSplit(messageList == nullptr ? "" : messageList, elements) != 0 ||
        elements.size() != 6)
        return false;
    // Elements in order: stream, function, W-bit, system bytes, header hex, item text.
    record->stream = Atol32(elements[0]);
    record->function = Atol32(elements[1]);
    // Only the exact text "1" sets the W-bit.
    record->wbit = elements[2] == "1";
    record->systemBytes = Atol32(elements[3]);
    record->headerHex = std::move(elements[4]);
    record->smlText = std::move(elements[5]);
    // Cleared so OnMessageReceived knows the display text is still to be made.
    record->smlDisplay.reset();
    return true;
}

void CSxFyTreeCommands::OnReceiveMessage(const char* messageList)
{
    RECV_MSG_DATA record;
    if (ParseReceived(messageList, &record))
        OnMessageReceived(std::move(record));
}

void CSxFyTreeCommands::OnMessageReceived(RECV_MSG_DATA record)
{
    // On the OnReceiveMessage path no Prepare ran, so the display text is made here on the window
    // thread.
    if (!record.smlDisplay && !record.smlDisplayLater)
        MakeDisplay(std::move(record.smlText), &record.smlDisplay, &record.smlDisplayLater);
    // Hint and reply share one step: the views see the message before its reply is queued, and
    // later steps wait behind both.
    m_steps.Run([this, record = std::move(record)]() mutable {
        m_doc.UpdateAllViews(this, HINT_RECV_MSG, &record);
        AutoReply(std::move(record));
    });
}

void CSxFyTreeCommands::AutoReply(RECV_MSG_DATA record)
{
    // A primary message sent without the W-bit is answered too.
    if (record.stream <= 0 || record.function % 2 == 0)
        return;
    // e.g. S1F13 is answered as S1F14.
    const int replyFunction = static_cast<int>(static_cast<int64_t>(record.function) + 1);
    const std::string sxfy = NumbersToSxFy(record.stream, replyFunction);
    const SML_DATA* reply = AutoReplyFor(sxfy);
    // A group without an auto message means no reply and no log line.
    if (reply == nullptr)
        return;
    // A received function of 255 would be answered with function 0.
    if (const std::string problem = HeaderProblem(record.stream, replyFunction); !problem.empty()) {
        LogText(std::string(kReplyErrorText) + "：" + problem);
        return;
    }
    SendStored(
        reply->smlText.size(), [this, sxfy] { return AutoReplyFor(sxfy); },
        [stream = record.stream, replyFunction, systemBytes = record.systemBytes](
            CKestHandle& handle, bool, const char* itemText) {
            return handle.SendReply(stream, replyFunction, systemBytes, itemText);
        },
        sxfy, kReplyErrorText);
}

const SML_DATA* CSxFyTreeCommands::AutoReplyFor(const std::string& sxfy) const
{
    // Every received primary message asks: the group is looked into, not copied.
    const SxFy_DATA* group = m_doc.FindGroup(sxfy);
    if (group == nullptr)
        return nullptr;
    for (const SML_DATA& message : group->smlList) {
        // The first auto message in library order, the same one MessageCaptions marks with " <A>".
        if (message.IsAutoReply())
            return &message;
    }
    return nullptr;
}

int CSxFyTreeCommands::StateCode(const char* stateName)
{
    if (stateName == nullptr)
        return 0;
    const std::string_view name = stateName;
    if (name == "state_Select")
        return COMM_STATE_SELECT;
    if (name == "state_Listen")
        return COMM_STATE_LISTEN;
    if (name == "state_Disconnect")
        return COMM_STATE_DISCONNECT;
    if (name == "state_Connect")
        return COMM_STATE_CONNECT;
    // Null and unknown names give 0, which OnCommState ignores.
    return 0;
}

void CSxFyTreeCommands::OnCommState(const char* stateName)
{
    const int code = StateCode(stateName);
    if (code == 0)
        return;
    m_steps.Run([this, code] {
        if (code == COMM_STATE_DISCONNECT && !m_connected)
            return;
        // Listen changes neither flag nor path; only connect or select arms the next disconnect.
        if (code == COMM_STATE_CONNECT || code == COMM_STATE_SELECT)
            m_connected = true;
        else if (code == COMM_STATE_DISCONNECT)
            m_connected = false;
        // The code travels as the pointer value itself, not as a pointer to data.
        m_doc.UpdateAllViews(this, HINT_COMM_STATE, reinterpret_cast<const void*>(intptr_t{code}));
    });
}

void CSxFyTreeCommands::ReportCommError(int code, const std::string& text)
{
    // A code of 0 writes nothing.
    if (code != 0)
        LogText(text + "：" + std::to_string(code));
}

void CSxFyTreeCommands::LogText(const std::string& text)
{
    // The text pointer is valid only for the duration of the hint.
    m_doc.UpdateAllViews(this, HINT_LOG_TEXT, text.c_str());
}
