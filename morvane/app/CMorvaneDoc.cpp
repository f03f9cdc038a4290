/*
 * Keeps the message library as a list of groups and edits it in place. Each message is located by
 * its group's stream and function numbers, then by its name, and the modified flag is set only
 * when something actually changes. The document also keeps the views and broadcasts hints to them.
 * It holds the Kest handle and the communication lifetime, creating the Kest object at
 * construction and shutting communication down at destruction.
 */
#include "morvane/app/CMorvaneDoc.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "morvane/library/SortSxFyList.h"
#include "morvane/library/SxFyText.h"

namespace {

// The first group of that exact text: only it is ever searched.
template <typename Library>
auto GroupOf(Library& library, const std::string& sxfy)
{
    return std::find_if(library.begin(), library.end(),
                        [&](const SxFy_DATA& group) { return group.sxfy == sxfy; });
}

std::pair<int, int> NumbersOf(const std::string& sxfy)
{
    std::pair<int, int> numbers;
    // The pair starts at 0, 0, so any number SxFyToNumbers does not write reads as zero.
    SxFyToNumbers(sxfy, &numbers.first, &numbers.second);
    return numbers;
}

// The first group of the message's stream and function: the one it was
// grouped into, whatever way its own sxfy text writes the numbers.
std::list<SxFy_DATA>::iterator GroupOfMessage(std::list<SxFy_DATA>& library,
                                              const SML_DATA& message)
{
    const std::pair<int, int> numbers = NumbersOf(message.sxfy);
    // Compares numbers, not text: "S01F01" and "S1F1" both give 1, 1 and so meet in the same
    // group. Every group's text is parsed again on each search.
    return std::find_if(library.begin(), library.end(),
                        [&](const SxFy_DATA& group) { return NumbersOf(group.sxfy) == numbers; });
}

std::list<SML_DATA>::iterator MessageIn(SxFy_DATA& group, const std::string& name)
{
    return std::find_if(group.smlList.begin(), group.smlList.end(),
                        [&](const SML_DATA& stored) { return stored.name == name; });
}

SML_DATA* FindMessage(std::list<SxFy_DATA>& library, const SML_DATA& message)
{
    auto group = GroupOfMessage(library, message);
    if (group == library.end())
        return nullptr;
    auto found = MessageIn(*group, message.name);
    return found == group->smlList.end() ? nullptr : &*found;
}

}  // namespace

CMorvaneDoc::CMorvaneDoc(CCallbackBridge::PostFunction post, CKestHandle kestHandle)
    : m_kestHandle(std::move(kestHandle)), m_comm(std::move(post), std::this_thread::get_id())
{
    // Runs in the body, after both members are built, so the handle is in place before its object
    // is created.
    m_kestHandle.Create();
}

CMorvaneDoc::~CMorvaneDoc()
{
    m_comm.ShutDown();
}

void CMorvaneDoc::SetSxFyList(std::list<SxFy_DATA> library)
{
    m_listSxFy = std::move(library);
    m_modified = false;
}

std::list<SxFy_DATA> CMorvaneDoc::GetSxFyList() const
{
    return m_listSxFy;
}

CKestHandle CMorvaneDoc::GetHandle() const
{
    return m_kestHandle;
}

SxFy_DATA CMorvaneDoc::GetGroup(std::string sxfy) const
{
    const SxFy_DATA* group = FindGroup(sxfy);
    // A missing group comes back as a default SxFy_DATA with an empty sxfy, not as an error.
    return group == nullptr ? SxFy_DATA{} : *group;
}

const SxFy_DATA* CMorvaneDoc::FindGroup(const std::string& sxfy) const
{
    auto group = GroupOf(m_listSxFy, sxfy);
    return group == m_listSxFy.end() ? nullptr : &*group;
}

bool CMorvaneDoc::AddMessage(SML_DATA message, bool overwrite)
{
    auto group = GroupOfMessage(m_listSxFy, message);
    // A stream and function with no group yet gets a new group named by the message's own sxfy
    // text, and the whole list is sorted again through SortSxFyList.
    if (group == m_listSxFy.end()) {
        m_listSxFy.push_back(SxFy_DATA{message.sxfy, {message}});
        m_listSxFy = SortSxFyList(std::move(m_listSxFy));
        m_modified = true;
        return true;
    }
    // A name already present in the group is refused unless overwrite is set. Otherwise Store
    // replaces it and leaves the flag alone when the two are equal.
    if (SML_DATA* stored = FindMessage(m_listSxFy, message)) {
        if (!overwrite)
            return false;
        Store(stored, std::move(message));
        return true;
    }
    // A new name in an existing group is appended at its end.
    group->smlList.push_back(std::move(message));
    m_modified = true;
    return true;
}

void CMorvaneDoc::UpdateMessage(SML_DATA message)
{
    if (SML_DATA* stored = FindMessage(m_listSxFy, message))
        Store(stored, std::move(message));
}

void CMorvaneDoc::DeleteMessage(SML_DATA message)
{
    auto group = GroupOfMessage(m_listSxFy, message);
    if (group == m_listSxFy.end())
        return;
    auto found = MessageIn(*group, message.name);
    if (found == group->smlList.end())
        return;
    group->smlList.erase(found);
    m_modified = true;
}

void CMorvaneDoc::SetAutoReply(SML_DATA message)
{
    auto group = GroupOfMessage(m_listSxFy, message);
    if (group == m_listSxFy.end())
        return;
    // Every message of that name in the group gets the auto-reply flag and every other one loses
    // it. For example, moving it from A to B clears A and sets B, each as a separate modification.
    for (SML_DATA& stored : group->smlList)
        SetFlag(&stored.autoFlag, stored.name == message.name ? kAutoReplyFlag : kFlagNotSet);
}

void CMorvaneDoc::SetNeedsReply(SML_DATA message, bool needsReply)
{
    if (SML_DATA* stored = FindMessage(m_listSxFy, message))
        SetFlag(&stored->replyFlag, needsReply ? kNeedsReplyFlag : kFlagNotSet);
}

void CMorvaneDoc::Store(SML_DATA* stored, SML_DATA message)
{
    // An update with identical contents leaves m_modified as it was.
    if (*stored == message)
        return;
    *stored = std::move(message);
    m_modified = true;
}

void CMorvaneDoc::SetFlag(std::string* flag, std::string_view value)
{
    if (*flag == value)
        return;
    *flag = value;
    m_modified = true;
}

void CMorvaneDoc::ReplaceMessage(SML_DATA oldMessage, SML_DATA newMessage)
{
    // Delete, then add with overwrite. A missing old message makes the delete do nothing, and a
    // new message whose name already exists in its group overwrites that one. The old group may be
    // left empty.
    DeleteMessage(std::move(oldMessage));
    AddMessage(std::move(newMessage), true);
}

void CMorvaneDoc::AddView(CDocumentView* view)
{
    // Null and duplicate views are ignored, so each view gets a hint at most once per broadcast.
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CMorvaneDoc::RemoveView(CDocumentView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CMorvaneDoc::UpdateAllViews(CDocumentView* sender, long hint, const void* pointer)
{
    // A view may add or remove views while it handles the hint: walk a copy
    // and skip the views removed meanwhile.
    const std::vector<CDocumentView*> views = m_views;
    for (CDocumentView* view : views) {
        // Each copied view is looked up again in m_views, so a view removed by an earlier OnUpdate
        // is not called. A view added meanwhile is not called until the next hint.
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, pointer);
    }
}
