/*
 * Test doubles for the transport. FakeWire keeps every sent frame and a text timeline, passes
 * injected frames and state changes to the registered callbacks, and lets tests wait on the
 * timeline. All of its state is guarded by one mutex and one condition variable. Enter and Leave
 * count the callbacks in flight, so OnRelease can wait for them. FakeTransport::Release runs
 * OnClose before OnRelease. Hex, Bytes and EventEntry turn bytes and events into the text that the
 * timeline and the tests compare.
 */
#include "tests/halvane/support/FakeTransport.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "halvane/commonfunc/HSMS_MSG_HEAD.h"

// Prints uppercase byte pairs separated by single spaces, with no leading or trailing space;
// {0x0A, 0xFF} gives "0A FF", and length 0 gives an empty string.
std::string Hex(const void* data, size_t length)
{
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(data);
    char pair[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), i == 0 ? "%02X" : " %02X", bytes[i]);
        text += pair;
    }
    return text;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    return Hex(bytes.data(), bytes.size());
}

// Spaces are dropped first, then each pair of digits is parsed in base 16, so "0A FF" and "0AFF"
// give the same two bytes. A trailing odd digit is ignored, and a pair that is not hex makes
// std::stoi throw.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ')
            digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

void FakeWire::Receive(const HSMS_HEADER& header, const std::vector<uint8_t>& body)
{
    // The header struct's own memory is sent as the header bytes, so its layout is exactly what
    // the engine receives.
    Receive(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&header),
                                 reinterpret_cast<const uint8_t*>(&header) + sizeof(header)),
            body);
}

void FakeWire::Receive(const std::vector<uint8_t>& headerBytes, const std::vector<uint8_t>& body)
{
    // Enter copies the callback under the lock, and the callback runs after the lock is released.
    // This lets the callback call back into FakeWire (Note, OnSend) without deadlocking on the
    // mutex.
    const Proc proc = Enter(true);
    if (proc.fn != nullptr) {
        // An empty body is passed as a pointer to an empty string with length 0, not as null.
        proc.fn("whenever_Receive", headerBytes.data(), body.empty() ? "" : (const void*)body.data(),
                static_cast<int>(body.size()), proc.user);
    }
    // Lowers the in-flight count and wakes an OnRelease that may be waiting for it to reach zero.
    Leave();
}

void FakeWire::State(const char* stateName)
{
    const Proc proc = Enter(false);
    if (proc.fn != nullptr)
        proc.fn("whenever_State", nullptr, stateName, 0, proc.user);
    Leave();
}

FakeWire::Proc FakeWire::Enter(bool receive)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // m_calls counts callbacks that have been entered but not yet left; OnRelease waits on it.
    ++m_calls;
    return receive ? m_receive : m_state;
}

void FakeWire::Leave()
{
    std::lock_guard<std::mutex> guard(m_lock);
    --m_calls;
    m_changed.notify_all();
}

void FakeWire::SetReleaseWaitsForCalls(bool wait)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_releaseWaitsForCalls = wait;
}

void FakeWire::Note(std::string entry)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timeline.push_back(std::move(entry));
    m_changed.notify_all();
}

std::vector<std::string> FakeWire::Timeline()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_timeline;
}

void FakeWire::ClearTimeline()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timeline.clear();
}

bool FakeWire::WaitTimeline(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Returns true once the timeline has at least count entries, or false if the timeout passes
    // first.
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_timeline.size() >= count; });
}

// Returns the index of the first entry at or after from that begins with prefix, or -1 on timeout.
// With timeoutMs 0, the predicate is checked exactly once.
int FakeWire::WaitFor(const std::string& prefix, size_t from, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    int found = -1;
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = from; i < m_timeline.size(); ++i) {
            if (m_timeline[i].compare(0, prefix.size(), prefix) == 0) {
                found = static_cast<int>(i);
                return true;
            }
        }
        return false;
    });
    return found;
}

int FakeWire::WaitContains(const std::string& text, int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    int found = -1;
    // Searches the whole timeline from index 0 on every wake, so repeated calls return the
    // earliest match. A test's timeout of 0 checks only what is already recorded.
    m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (size_t i = 0; i < m_timeline.size(); ++i) {
            if (m_timeline[i].find(text) != std::string::npos) {
                found = static_cast<int>(i);
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<std::vector<uint8_t>> FakeWire::SentFrames()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sent;
}

std::vector<uint8_t> FakeWire::LastSentHeader()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_sent.empty())
        return {};
    // Returns only the first 10 bytes of the newest frame, which is the part SystemBytesOf and the
    // tests read.
    return std::vector<uint8_t>(m_sent.back().begin(), m_sent.back().begin() + 10);
}

void FakeWire::SetSendResult(int64_t result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sendResult = result;
}

void FakeWire::SetStartResult(int64_t result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_startResult = result;
}

bool FakeWire::HasStarted()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started;
}

START_PARAM FakeWire::StartParam()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_param;
}

bool FakeWire::IsReleased()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_released;
}

int FakeWire::SendCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_sent.size());
}

int64_t FakeWire::OnStart(const START_PARAM* param)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::memcpy(&m_param, param, sizeof(m_param));
    if (m_startResult == 0)
        m_started = true;
    return m_startResult;
}

int64_t FakeWire::OnSend(const void* data, int len)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A failing result is returned before anything is recorded, so a failed send adds no frame, no
    // timeline entry and nothing to SendCount.
    if (m_sendResult != 0)
        return m_sendResult;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_sent.emplace_back(bytes, bytes + len);
    // The entry holds the 10 header bytes in hex, then " | " and the body in hex when the frame is
    // longer than 10 bytes, e.g. "sent FF FF 00 00 00 02 00 00 00 01".
    std::string entry = "sent " + Hex(bytes, len < 10 ? len : 10);
    if (len > 10)
        entry += " | " + Hex(bytes + 10, static_cast<size_t>(len - 10));
    m_timeline.push_back(entry);
    m_changed.notify_all();
    return 0;
}

int64_t FakeWire::OnRegister(const char* name, CommEventProc fn, void* user)
{
    // A null or empty name is rejected before the lock is taken.
    if (name == nullptr || *name == '\0')
        return 27013;
    std::lock_guard<std::mutex> guard(m_lock);
    // Any name other than "whenever_Receive" fills the state slot.
    Proc& proc = std::strcmp(name, "whenever_Receive") == 0 ? m_receive : m_state;
    // The first registration in a slot wins; later ones for that slot are ignored but still return
    // 0.
    if (proc.fn == nullptr)
        proc = Proc{fn, user};
    return 0;
}

// Like the real transport, closing a started endpoint reports the end of
// the session on the closing thread.
void FakeWire::OnClose()
{
    bool wasStarted = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        wasStarted = m_started;
        // The flag is cleared under the lock and the callback runs outside it, so a second close
        // reports nothing.
        m_started = false;
    }
    if (wasStarted)
        State("state_Disconnect");
}

void FakeWire::OnRelease()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // When enabled, waits until no Receive or State call is in flight, so the callbacks are not
    // cleared while one of them is running. Leave provides the wake-up.
    if (m_releaseWaitsForCalls)
        m_changed.wait(guard, [this] { return m_calls == 0; });
    m_released = true;
    // With both slots emptied, any later Receive or State call does nothing.
    m_receive = Proc{};
    m_state = Proc{};
}

void FakeTransport::Release()
{
    // Closing before releasing lets state_Disconnect reach callbacks that are still registered.
    // After delete this, the object must not be touched.
    m_wire->OnClose();
    m_wire->OnRelease();
    delete this;
}

std::string EventEntry(const char* eventName, const void* param1, int len1, const void* param2,
                       int len2)
{
    const std::string name = eventName == nullptr ? "" : eventName;
    if (name == "whenever_State")
        return "state " + std::string(static_cast<const char*>(param2), len2);
    // A receive event whose first parameter is 21 bytes long is read as a message head. For
    // example, S9F1 without the W-bit, system bytes 0x501 and body 01 becomes "recv S9F1 W0
    // sb=1281 dev=0 | 01".
    if (name == "whenever_Receive" && len1 == 21) {
        HSMS_MSG_HEAD head;
        std::memcpy(&head, param1, sizeof(head));
        char text[96];
        std::snprintf(text, sizeof(text), "recv S%dF%d W%d sb=%u dev=%u", head.stream,
                      head.function, head.wbit, head.GetSystemBytes(), head.GetDeviceId());
        std::string entry = text;
        if (len2 > 0)
            entry += " | " + Hex(param2, static_cast<size_t>(len2));
        return entry;
    }
    // Any other event, including one with a null name (which becomes ""), is logged as "event "
    // followed by its name.
    return "event " + name;
}

extern "C" int RecordEvent(const char* eventName, const void* param1, int len1,
                           const void* param2, int len2, void* user)
{
    // user must point to a FakeWire; the entry goes through Note under its lock.
    static_cast<FakeWire*>(user)->Note(EventEntry(eventName, param1, len1, param2, len2));
    return 0;
}
