#pragma once

#include <cstdint>
#include <map>

#include "runtime/CMyString.h"
#include "runtime/vCritical.h"

// Reply frames (header then body) matched to a waiting synchronous sender,
// kept until that sender takes them. Any thread; m_lock guards m_replies.
class CReplyTable {
public:
    CReplyTable() = default;
    CReplyTable(const CReplyTable&) = delete;
    CReplyTable& operator=(const CReplyTable&) = delete;

    // A present key keeps its first frame.
    void Put(uint32_t systemBytes, const CMyString& frame);
    bool Take(uint32_t systemBytes, CMyString* frame);

private:
    std::map<uint32_t, CMyString> m_replies;
    vCritical m_lock;
};
