#pragma once

// An engine object that records what Quenlet asks of it and raises events
// on demand, standing in for libHalvane.so.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "halvane/CHalvaneExport.h"

class FakeEngine final : public CHalvaneExport {
public:
    struct Sent {
        HSMS_MSG_HEAD head;
        std::string body;
    };

    // What the operations answer.
    int64_t startResult = 0;
    int64_t sendResult = 0;
    int64_t syncResult = 0;
    HSMS_MSG_HEAD syncReplyHead{};
    std::string syncReplyBody;
    int syncReplyLength = -1;  // -1: the body's length
    uint32_t nextSystemBytes = 100;
    // As the real engine, whose release waits for the threads that raise
    // its events.
    bool releaseWaitsForRaises = false;

    // What was asked (the test reads these after the calls).
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<Sent> asyncSent;
    std::vector<Sent> syncSent;
    std::vector<Sent> replies;
    std::vector<void*> handedOut;
    std::vector<void*> freed;
    int starts = 0;

    ~FakeEngine()
    {
        for (void* block : handedOut) {
            if (std::find(freed.begin(), freed.end(), block) == freed.end())
                std::free(block);
        }
    }

    int64_t Start() override
    {
        ++starts;
        return startResult;
    }
    int64_t SetParam(const char* key, const char* value) override
    {
        params.emplace_back(key, value);
        return 0;
    }
    void Release() override
    {
        // The real engine reports the disconnection its release causes.
        Raise("whenever_State", nullptr, 0, "state_Disconnect", 16);
        std::unique_lock<std::mutex> guard(m_lock);
        m_released = true;
        if (releaseWaitsForRaises)
            m_raised.wait(guard, [this] { return m_raising == 0; });
        m_releaseReturned = true;
        m_raised.notify_all();
    }
    void Close() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
    }
    void RegisterCallback(const char* name, HsmsEventProc fn, void* user) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_callbacks.emplace(name, std::make_pair(fn, user));
    }
    int64_t SendReply(HSMS_MSG_HEAD head, const void* data, int len) override
    {
        replies.push_back({head, Bytes(data, len)});
        return sendResult;
    }
    int64_t SendAsync(HSMS_MSG_HEAD* head, const void* data, int len) override
    {
        head->SetSystemBytes(static_cast<int>(nextSystemBytes++));
        asyncSent.push_back({*head, Bytes(data, len)});
        return sendResult;
    }
    int64_t SendSync(HSMS_MSG_HEAD* head, const void* data, int len, HSMS_MSG_HEAD* replyHead,
                     void** replyData, int* replyLen) override
    {
        head->SetSystemBytes(static_cast<int>(nextSystemBytes++));
        syncSent.push_back({*head, Bytes(data, len)});
        if (syncResult != 0)
            return syncResult;
        *replyHead = syncReplyHead;
        if (replyData != nullptr && replyLen != nullptr) {
            void* block = std::calloc(syncReplyBody.size() + 4, 1);
            std::memcpy(block, syncReplyBody.data(), syncReplyBody.size());
            handedOut.push_back(block);
            *replyData = block;
            *replyLen = syncReplyLength < 0 ? static_cast<int>(syncReplyBody.size())
                                            : syncReplyLength;
        }
        return 0;
    }
    void FreeData(void* p) override
    {
        freed.push_back(p);
        std::free(p);
    }

    int Registrations(const std::string& name) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(m_callbacks.count(name));
    }
    bool IsReleased() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_released;
    }
    // Waits until Release has returned, or is about to (it touches nothing
    // of this object afterwards).
    bool WaitReleaseReturned(int timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_raised.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                 [this] { return m_releaseReturned; });
    }
    bool IsClosed() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_closed;
    }

    // Calls the callback registered for the name, as the engine's threads do.
    void Raise(const char* name, const void* param1, int len1, const void* param2, int len2)
    {
        RaiseThrough(name, name, param1, len1, param2, len2);
    }

    // Calls the callback registered under `registration` with another event
    // name (names the engine never raises, or none).
    void RaiseThrough(const char* registration, const char* name, const void* param1, int len1,
                      const void* param2, int len2)
    {
        HsmsEventProc fn = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto found = m_callbacks.find(registration);
            if (found == m_callbacks.end())
                return;
            fn = found->second.first;
            user = found->second.second;
            ++m_raising;
        }
        fn(name, param1, len1, param2, len2, user);
        std::lock_guard<std::mutex> guard(m_lock);
        if (--m_raising == 0)
            m_raised.notify_all();
    }

private:
    static std::string Bytes(const void* data, int len)
    {
        return data == nullptr || len <= 0 ? std::string()
                                           : std::string(static_cast<const char*>(data),
                                                         static_cast<size_t>(len));
    }

    mutable std::mutex m_lock;  // guards the members below
    std::condition_variable m_raised;  // m_raising fell to 0, or Release returned
    std::multimap<std::string, std::pair<HsmsEventProc, void*>> m_callbacks;
    bool m_released = false;
    bool m_closed = false;
    bool m_releaseReturned = false;
    int m_raising = 0;  // events being raised
};
