// A chaos run of one passive engine against raw peers that connect one
// after the other, number their messages anew on each connection and end
// it at random: closed after their last reply, reset, or cut in the middle
// of a frame. Both directions are judged:
// - the peers' S1F1 W are answered by the program inside the callback (at
//   once, or after a pause that lets the connection end), trying once more
//   after 27012, or after the callbacks by a worker in the order of
//   delivery. A reply that reaches a peer for a message it did not send on
//   that connection is stale;
// - the program's own S2F17 W go out by SendSync and SendAsync from several
//   threads. A peer answers every one it reads. On a connection the peer
//   closed after its answers, a SendSync that returns 39025 for a message
//   the peer answered, or a SendAsync whose answered reply never reaches
//   the callback, is a fault: the frame went out on a connection other than
//   its transaction's.
// Prints the counts; exits 1 when a stale reply or a fault was seen.
//
//   bench_reply_chaos [connections] [sender threads] [--retry=inside|ordered|blind]
// Whether the worker, too, tries a refused reply once more: not at all
// (inside, the default: only the callbacks do), only when no later message
// with the same system bytes has been handed to the program (ordered; the
// engine may have begun to hand one over already), or always (blind). A
// second try after the callbacks while a later message with the same system
// bytes waits is the one case the engine cannot tell apart: it answers that
// later message.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "halvane/hsmsobject/HalvaneCodes.h"

namespace {

using Clock = std::chrono::steady_clock;
using Frame = std::vector<uint8_t>;

constexpr uint64_t kProgramToken = 1ULL << 63;

void PutToken(Frame& frame, uint64_t token)
{
    frame.push_back(0x21);  // B, 8 bytes
    frame.push_back(8);
    for (int shift = 56; shift >= 0; shift -= 8)
        frame.push_back(static_cast<uint8_t>(token >> shift));
}

std::optional<uint64_t> TokenOf(const uint8_t* body, size_t length)
{
    if (length != 10 || body[0] != 0x21 || body[1] != 8)
        return std::nullopt;
    uint64_t token = 0;
    for (int i = 2; i < 10; ++i)
        token = token << 8 | body[i];
    return token;
}

uint32_t SystemBytesOf(const uint8_t* header)
{
    return static_cast<uint32_t>(header[6]) << 24 | header[7] << 16 | header[8] << 8 | header[9];
}

Frame Header(uint8_t byte2, uint8_t byte3, uint8_t sType, uint32_t systemBytes)
{
    return {0, 0, byte2, byte3, 0, sType, static_cast<uint8_t>(systemBytes >> 24),
            static_cast<uint8_t>(systemBytes >> 16), static_cast<uint8_t>(systemBytes >> 8),
            static_cast<uint8_t>(systemBytes)};
}

// A raw HSMS peer on one TCP connection.
class RawPeer {
public:
    ~RawPeer() { Reset(); }

    bool Connect(int port)
    {
        for (int attempt = 0; attempt < 500; ++attempt) {
            m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                const int on = 1;
                ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                return true;
            }
            ::close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Send(const Frame& frame, size_t cut = SIZE_MAX)
    {
        Frame bytes(4);
        const uint32_t length = static_cast<uint32_t>(frame.size());
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        if (cut < bytes.size())
            bytes.resize(cut);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // The next whole frame, nothing on time-out; m_closed once the engine closed.
    std::optional<Frame> Read(int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (m_buffer.size() >= 4) {
                const size_t length = static_cast<size_t>(m_buffer[0]) << 24 | m_buffer[1] << 16 |
                                      m_buffer[2] << 8 | m_buffer[3];
                if (m_buffer.size() >= 4 + length) {
                    Frame frame(m_buffer.begin() + 4, m_buffer.begin() + 4 + static_cast<long>(length));
                    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + static_cast<long>(length));
                    return frame;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (m_closed || left.count() <= 0)
                return std::nullopt;
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
                continue;
            uint8_t chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                m_closed = true;
            else
                m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        }
    }
    bool Closed() const { return m_closed; }
    void ShutdownWrite() { ::shutdown(m_fd, SHUT_WR); }
    void Reset()
    {
        if (m_fd < 0)
            return;
        linger hard{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_closed = false;
    Frame m_buffer;
};

// What both sides saw. Any thread; m_lock guards everything.
struct Ledger {
    std::mutex lock;
    // The program's messages: the peer connection that answered each, and
    // whether that connection then ended by a close after its answers.
    std::map<uint64_t, int> answeredOn;
    std::set<int> closedCleanly;
    std::map<uint64_t, int64_t> syncResults;   // token -> SendSync result
    std::set<uint64_t> asyncSent;              // SendAsync returned 0
    std::set<uint64_t> asyncReplies;           // replies that reached the callback
    std::map<int64_t, long> syncCounts;
    long asyncCount = 0;
    // Replies the peers got.
    long replies = 0, stale = 0, duplicates = 0, peerMessages = 0;
    // The program's replies.
    long replyCalls = 0, refused = 0, retries = 0, retriesSent = 0, notRetried = 0;
    long connections = 0, resets = 0, cuts = 0, closes = 0;
};

// A received S1F1 W that the program is to answer.
struct Pending {
    uint32_t systemBytes;
    Frame body;
    uint64_t serial;  // order of delivery
};

class Program {
public:
    enum class Retry { Inside, Ordered, Blind };

    Program(Ledger& ledger, Retry retry) : m_ledger(ledger), m_retry(retry) {}

    void Attach(CHsmsOusideInterface* engine) { m_engine = engine; }
    void StartWorker() { m_worker = std::thread([this] { Work(); }); }
    void StopWorker()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }

    void OnReceive(const HSMS_MSG_HEAD& head, const uint8_t* body, int length)
    {
        if (head.stream == 2 && head.function == 18) {
            if (const auto token = TokenOf(body, static_cast<size_t>(length))) {
                std::lock_guard<std::mutex> guard(m_ledger.lock);
                m_ledger.asyncReplies.insert(*token);
            }
            return;
        }
        if (head.stream != 1 || head.function != 1)
            return;
        Pending message{head.GetSystemBytes(), Frame(body, body + length), 0};
        int how = 0;
        int pauseUs = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            message.serial = m_nextSerial++;
            how = static_cast<int>(m_random() % 8);
            pauseUs = static_cast<int>(m_random() % 5000);
            // Replies after the callbacks keep the order of delivery: while
            // the worker has messages, the later ones go to it as well.
            if (!m_queue.empty() || m_workerBusy || how == 7) {
                m_waiting.insert({message.systemBytes, message.serial});
                m_queue.push_back(std::move(message));
                m_changed.notify_all();
                return;
            }
        }
        if (how >= 4)  // a pause long enough for the connection to end at times
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
        ReplyWithRetry(message);
    }

private:
    int Reply(const Pending& message)
    {
        HSMS_MSG_HEAD head;
        head.Clear();
        head.stream = 1;
        head.function = 2;
        head.SetSystemBytes(static_cast<int>(message.systemBytes));
        return static_cast<int>(
            m_engine->SendReply(head, message.body.data(), static_cast<int>(message.body.size())));
    }

    void ReplyWithRetry(const Pending& message)
    {
        Count(Reply(message), [&] { return Reply(message); });
    }

    // The first try's result; retry (none: not tried again) after 27012.
    void Count(int first, const std::function<int()>& retry)
    {
        const bool refused = first == 27012;
        const int again = refused && retry ? retry() : -1;
        std::lock_guard<std::mutex> guard(m_ledger.lock);
        ++m_ledger.replyCalls;
        m_ledger.refused += refused ? 1 : 0;
        m_ledger.retries += again >= 0 ? 1 : 0;
        m_ledger.retriesSent += again == 0 ? 1 : 0;
        m_ledger.notRetried += refused && !retry ? 1 : 0;
    }

    void Work()
    {
        std::minstd_rand random(13);
        for (;;) {
            Pending message;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_workerBusy = false;
                m_changed.wait(guard, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                message = std::move(m_queue.front());
                m_queue.pop_front();
                m_waiting.erase({message.systemBytes, message.serial});
                m_workerBusy = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
            const int result = Reply(message);
            // Tried again at once, unless a later message with the same
            // system bytes waits: the engine would take it for that one's.
            bool laterWaits = false;
            if (result == 27012) {
                std::lock_guard<std::mutex> guard(m_lock);
                const auto later = m_waiting.lower_bound({message.systemBytes, 0});
                laterWaits = later != m_waiting.end() && later->first == message.systemBytes;
            }
            std::function<int()> retry;
            if (m_retry == Retry::Blind || (m_retry == Retry::Ordered && !laterWaits))
                retry = [&] { return Reply(message); };
            Count(result, retry);
        }
    }

    Ledger& m_ledger;
    const Retry m_retry;
    CHsmsOusideInterface* m_engine = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    std::set<std::pair<uint32_t, uint64_t>> m_waiting;  // in the worker's queue
    uint64_t m_nextSerial = 1;
    bool m_workerBusy = false;  // the worker answers a message it took
    bool m_stop = false;
    std::minstd_rand m_random{7};
    std::thread m_worker;
};

extern "C" int OnEngineEvent(const char* name, const void* param1, int len1, const void* param2,
                             int len2, void* user)
{
    if (std::strcmp(name, "whenever_Receive") != 0 || len1 != static_cast<int>(sizeof(HSMS_MSG_HEAD)))
        return 0;
    HSMS_MSG_HEAD head;
    std::memcpy(&head, param1, sizeof head);
    static_cast<Program*>(user)->OnReceive(head, static_cast<const uint8_t*>(param2), len2);
    return 0;
}

// A large S2F19 without W-bit now and then, so that the other senders'
// frames wait for their turn while the connection ends.
void SendLarge(CHsmsOusideInterface* engine)
{
    static const Frame body = [] {
        constexpr size_t kBytes = 256 * 1024;
        Frame bytes = {0x23, static_cast<uint8_t>(kBytes >> 16), static_cast<uint8_t>(kBytes >> 8),
                       static_cast<uint8_t>(kBytes)};
        bytes.resize(bytes.size() + kBytes, 0x5A);
        return bytes;
    }();
    HSMS_MSG_HEAD head;
    head.Clear();
    head.stream = 2;
    head.function = 19;
    engine->SendAsync(&head, body.data(), static_cast<int>(body.size()));
}

// The program's own messages, from one thread: SendSync and SendAsync by
// turns; the first sender also sends a large message every few turns.
void Sender(CHsmsOusideInterface* engine, Ledger& ledger, int index, std::atomic<bool>& stop)
{
    uint64_t count = 0;
    while (!stop.load()) {
        if (index == 0 && count % 8 == 0)
            SendLarge(engine);
        const uint64_t token = kProgramToken | static_cast<uint64_t>(index) << 40 | count++;
        Frame body;
        PutToken(body, token);
        HSMS_MSG_HEAD head;
        head.Clear();
        head.stream = 2;
        head.function = 17;
        head.SetWbit(true);
        int64_t result = 0;
        if (count % 2 == 0) {
            HSMS_MSG_HEAD replyHead{};
            void* replyData = nullptr;
            int replyLength = 0;
            result = engine->SendSync(&head, body.data(), static_cast<int>(body.size()), &replyHead,
                                      &replyData, &replyLength);
            engine->FreeData(replyData);
            std::lock_guard<std::mutex> guard(ledger.lock);
            ledger.syncResults[token] = result;
            ++ledger.syncCounts[result];
        } else {
            result = engine->SendAsync(&head, body.data(), static_cast<int>(body.size()));
            std::lock_guard<std::mutex> guard(ledger.lock);
            ++ledger.asyncCount;
            if (result == 0)
                ledger.asyncSent.insert(token);
        }
        if (result == 27012)  // no connection: wait for the next one
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One connection of a peer that numbers its messages from 1: bursts of
// S1F1 W, every reply checked, every S2F17 W of the program answered; then
// an end chosen at random.
void PeerConnection(int port, int serial, Ledger& ledger, std::minstd_rand& random)
{
    RawPeer peer;
    if (!peer.Connect(port))
        return;
    peer.Send(Header(0, 0, 1, 0xFFFF));
    std::map<uint32_t, uint64_t> sent;  // system bytes -> token, this connection
    std::set<uint32_t> answered;
    const int ending = static_cast<int>(random() % 3);  // 0 close, 1 reset, 2 cut
    const int bursts = 1 + static_cast<int>(random() % 3);
    uint32_t nextSb = 1;
    auto handle = [&](const Frame& frame, bool mayAnswer) {
        if (frame.size() < 10 || frame[5] != 0)
            return;  // control messages: the engine's Select.rsp, linktests
        const uint32_t sb = SystemBytesOf(frame.data());
        const auto token = TokenOf(frame.data() + 10, frame.size() - 10);
        if ((frame[2] & 0x7F) == 2 && frame[3] == 17 && token) {
            if (!mayAnswer)
                return;
            Frame reply = Header(2, 18, 0, sb);
            PutToken(reply, *token);
            if (peer.Send(reply)) {
                std::lock_guard<std::mutex> guard(ledger.lock);
                ledger.answeredOn[*token] = serial;
            }
            return;
        }
        if ((frame[2] & 0x7F) != 1 || frame[3] != 2)
            return;
        std::lock_guard<std::mutex> guard(ledger.lock);
        ++ledger.replies;
        const auto mine = sent.find(sb);
        if (mine == sent.end() || !token || *token != mine->second)
            ++ledger.stale;
        else if (!answered.insert(sb).second)
            ++ledger.duplicates;
    };
    for (int burst = 0; burst < bursts && !peer.Closed(); ++burst) {
        const int messages = 1 + static_cast<int>(random() % 20);
        for (int i = 0; i < messages; ++i) {
            const uint32_t sb = nextSb++;
            const uint64_t token = static_cast<uint64_t>(serial) << 32 | sb;
            Frame frame = Header(0x81, 1, 0, sb);
            PutToken(frame, token);
            sent[sb] = token;
            if (!peer.Send(frame))
                break;
        }
        {
            std::lock_guard<std::mutex> guard(ledger.lock);
            ledger.peerMessages += messages;
        }
        const int readMs = static_cast<int>(random() % 30);
        const auto end = Clock::now() + std::chrono::milliseconds(readMs);
        while (Clock::now() < end && !peer.Closed()) {
            if (const auto frame = peer.Read(5))
                handle(*frame, true);
        }
    }
    {
        std::lock_guard<std::mutex> guard(ledger.lock);
        ++ledger.connections;
        ++(ending == 0 ? ledger.closes : ending == 1 ? ledger.resets : ledger.cuts);
    }
    if (ending == 0) {
        // Closed after its answers: what still comes is read, not answered.
        peer.ShutdownWrite();
        while (!peer.Closed())
            if (const auto frame = peer.Read(1000))
                handle(*frame, false);
        std::lock_guard<std::mutex> guard(ledger.lock);
        ledger.closedCleanly.insert(serial);
    } else if (ending == 2) {
        Frame frame = Header(0x81, 1, 0, nextSb);
        PutToken(frame, 0);
        peer.Send(frame, 7);
    }
}

int Run(int connections, int senders, Program::Retry retry)
{
    Ledger ledger;
    Program program(ledger, retry);
    auto* engine = new CHsmsOusideInterface();
    program.Attach(engine);
    engine->RegisterCallback("whenever_Receive", OnEngineEvent, &program);
    engine->SetParam("PassiveMode", "1");
    engine->SetParam("T3", "10000");
    int port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const int candidate = 20000 + static_cast<int>(std::random_device{}() % 40000);
        engine->SetParam("Port", std::to_string(candidate).c_str());
        if (engine->Start() == 0)
            port = candidate;
    }
    if (port == 0) {
        std::fprintf(stderr, "no port\n");
        engine->Release();
        return 2;
    }
    program.StartWorker();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i)
        threads.emplace_back(Sender, engine, std::ref(ledger), i, std::ref(stop));

    const auto start = Clock::now();
    std::minstd_rand random(11);
    for (int serial = 1; serial <= connections; ++serial)
        PeerConnection(port, serial, ledger, random);
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    program.StopWorker();
    engine->Release();
    const double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();

    long falseEnded = 0, asyncDropped = 0, answeredSync = 0;
    for (const auto& [token, result] : ledger.syncResults) {
        const auto on = ledger.answeredOn.find(token);
        if (on == ledger.answeredOn.end() || ledger.closedCleanly.count(on->second) == 0)
            continue;
        ++answeredSync;
        falseEnded += result == HSMS_ERR_CONNECTION_ENDED ? 1 : 0;
    }
    for (const uint64_t token : ledger.asyncSent) {
        const auto on = ledger.answeredOn.find(token);
        if (on != ledger.answeredOn.end() && ledger.closedCleanly.count(on->second) != 0 &&
            ledger.asyncReplies.count(token) == 0)
            ++asyncDropped;
    }

    std::printf("connections %ld (closed %ld, reset %ld, cut %ld) in %.1f s\n",
                ledger.connections, ledger.closes, ledger.resets, ledger.cuts, seconds);
    std::printf("peer messages %ld; replies received %ld: stale %ld, duplicate %ld\n",
                ledger.peerMessages, ledger.replies, ledger.stale, ledger.duplicates);
    std::printf("program replies %ld: refused %ld, tried again %ld (sent %ld), not tried again %ld\n",
                ledger.replyCalls, ledger.refused, ledger.retries, ledger.retriesSent,
                ledger.notRetried);
    long syncs = 0;
    for (const auto& [result, count] : ledger.syncCounts)
        syncs += count;
    std::printf("SendSync %ld:", syncs);
    for (const auto& [result, count] : ledger.syncCounts)
        std::printf(" %lld x%ld", static_cast<long long>(result), count);
    std::printf("\nSendAsync %ld (sent %zu)\n", ledger.asyncCount, ledger.asyncSent.size());
    std::printf("answered by a peer that then closed: SendSync %ld, of them 39025: %ld; "
                "SendAsync replies dropped: %ld\n",
                answeredSync, falseEnded, asyncDropped);
    return ledger.stale == 0 && falseEnded == 0 && asyncDropped == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int connections = 300;
    int senders = 3;
    auto retry = Program::Retry::Inside;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retry=ordered") == 0)
            retry = Program::Retry::Ordered;
        else if (std::strcmp(argv[i], "--retry=blind") == 0)
            retry = Program::Retry::Blind;
        else if (std::strcmp(argv[i], "--retry=inside") != 0)
            numbers.push_back(std::atoi(argv[i]));
    }
    if (!numbers.empty() && numbers[0] > 0)
        connections = numbers[0];
    if (numbers.size() > 1 && numbers[1] > 0)
        senders = numbers[1];
    std::printf("retry: %s\n", retry == Program::Retry::Inside    ? "inside the callbacks"
                               : retry == Program::Retry::Ordered ? "ordered"
                                                                  : "blind");
    return Run(connections, senders, retry);
}
