#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/app/CCommLifetime.h"
#include "morvane/app/CDocumentView.h"
#include "morvane/app/CKestHandle.h"
#include "morvane/app/SECS_CONFIG_DATA.h"
#include "morvane/library/SML_DATA.h"
#include "morvane/library/SxFy_DATA.h"

// The simulator's one document: the settings, the message the item editor
// shows, the message library, the handle onto Kest and the life of
// communication. Its operations never notify the views; callers raise the
// hints themselves through UpdateAllViews.
//
// Window thread only (the thread that makes it). No lock of its own; its
// Kest handle's calls go through the slot's (CKestInterfaceSlot). The
// constructor creates the Kest interface object; the destructor ends
// communication (Comm().ShutDown: the bridge is shut before anything waits
// for Kest's threads).
class CMorvaneDoc
{
public:
    // `post` queues a task for the window thread, the one making the
    // document: it carries Kest's callbacks there (CCommLifetime).
    // `kestHandle` binds the Kest library (the program's binder by default).
    explicit CMorvaneDoc(CCallbackBridge::PostFunction post, CKestHandle kestHandle = {});
    virtual ~CMorvaneDoc();
    CMorvaneDoc(const CMorvaneDoc&) = delete;
    CMorvaneDoc& operator=(const CMorvaneDoc&) = delete;

    SECS_CONFIG_DATA m_config;
    SML_DATA m_curSml;               // the message last shown in the item editor
    std::list<SxFy_DATA> m_listSxFy; // changed only through the operations below
    CKestHandle m_kestHandle;

    // The library operations. A message is found in the first group of its
    // stream and function (the numbers of its own sxfy text, as the file
    // reader groups messages: one loaded as "S01F01" lives in "S1F1"), then
    // as the first message of that name. Setting the library clears the
    // modified flag; every operation that changes a stored message, adds or
    // deletes one sets it.
    void SetSxFyList(std::list<SxFy_DATA> library);
    std::list<SxFy_DATA> GetSxFyList() const;
    CKestHandle GetHandle() const;
    SxFy_DATA GetGroup(std::string sxfy) const;
    // The group itself, or null: for a look into it without a copy.
    const SxFy_DATA* FindGroup(const std::string& sxfy) const;
    bool AddMessage(SML_DATA message, bool overwrite);
    void UpdateMessage(SML_DATA message);
    void DeleteMessage(SML_DATA message);
    void SetAutoReply(SML_DATA message);
    void SetNeedsReply(SML_DATA message, bool needsReply);
    void ReplaceMessage(SML_DATA oldMessage, SML_DATA newMessage);

    // Whether the library changed since it was set (opened) or saved.
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }

    // The views and the hint broadcast: every view but `sender` (all views
    // when sender is null), in the order they were added.
    void AddView(CDocumentView* view);
    void RemoveView(CDocumentView* view);
    void UpdateAllViews(CDocumentView* sender, long hint, const void* pointer = nullptr);

    // Enabling, closing and ending communication.
    CCommLifetime& Comm() { return m_comm; }

private:
    // Both set the modified flag only when the stored text changes.
    void Store(SML_DATA* stored, SML_DATA message);
    void SetFlag(std::string* flag, std::string_view value);

    std::vector<CDocumentView*> m_views;
    CCommLifetime m_comm;
    bool m_modified = false;
};
