// Soak: 100000 asynchronous messages with replies between two Quenlet
// objects over loopback, then every message answered exactly once (and
// received once by the peer, with matching system bytes), and after release
// the descriptors, the threads and the heap back where they were. Runs only
// with the ctest label "soak".
//
// The heap is read from the allocator's statistics (mallinfo2); under
// AddressSanitizer, which replaces the allocator, LeakSanitizer checks it,
// and under ThreadSanitizer it is not checked.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quenlet/quenlet.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define SOAK_WITH_LSAN 1
#elif defined(__SANITIZE_THREAD__)
#define SOAK_WITH_TSAN 1
#endif

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kMessages = 100000;
constexpr uint32_t kWarmUpMessages = 1000;
constexpr uint32_t kWindow = 256;
constexpr int kT3 = 45000;
// A leak of one small block per message would be several MiB.
constexpr long long kHeapSlack = 512 * 1024;

int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

std::size_t CountEntries(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// Bytes the program holds from the allocator, over all arenas.
long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Threads end when released, but the kernel may list one a moment longer.
bool ThreadsBackTo(std::size_t baseline)
{
    for (int i = 0; i < 200; ++i) {
        if (CountEntries("/proc/self/task") <= baseline)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

uint32_t ReadSequence(void* data)
{
    uint32_t sequence = UINT32_MAX;
    int position = 0;
    if (QL_DataItemGetNextData(data, QL_TYPE_U4, 1, &sequence, &position) != 0)
        return UINT32_MAX;
    return sequence;
}

void* SequenceBody(uint32_t sequence)
{
    void* data = QL_CreateDataObject();
    QL_DataItemAddU4(data, 1, &sequence);
    return data;
}

// Equipment (passive) and host (active) in this process. The equipment
// answers S6F11 W with S6F12 carrying the same sequence number; the host
// counts the answers per sequence number.
//
// Threads: the test thread sends and waits; the engines' threads run the
// callbacks. The per-message counters are atomics; m_lock guards m_selected
// and m_answered, which the test thread waits on through m_changed.
class SoakPair {
public:
    explicit SoakPair(uint32_t messages)
        : m_equipmentSeen(messages), m_hostSeen(messages), m_replySystemBytes(messages),
          m_sentSystemBytes(messages)
    {
        m_equipment = QL_CreateCommObject();
        m_host = QL_CreateCommObject();
        QL_SetCallbackObject(m_equipment, OnEquipmentReceive, OnState, this);
        QL_SetCallbackObject(m_host, OnHostReceive, OnState, this);
    }
    ~SoakPair()
    {
        QL_ReleaseCommObject(m_host);
        QL_ReleaseCommObject(m_equipment);
    }
    SoakPair(const SoakPair&) = delete;
    SoakPair& operator=(const SoakPair&) = delete;

    bool Start()
    {
        const int port = FreeLoopbackPort();
        if (port == 0 ||
            QL_Start(m_equipment, kT3, 10000, 5000, 10000, 0, 1, port, 0, "127.0.0.1") != 0 ||
            QL_Start(m_host, kT3, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1") != 0)
            return false;
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, 10s, [this] { return m_selected >= 2; });
    }

    // Sends messages 0 .. count-1 with at most kWindow unanswered, then waits
    // for the last answer. False when a send fails or the answers stall.
    bool Exchange(uint32_t count)
    {
        for (uint32_t sequence = 0; sequence < count; ++sequence) {
            {
                std::unique_lock<std::mutex> guard(m_lock);
                if (!m_changed.wait_for(guard, 30s,
                                        [&] { return sequence - m_answered < kWindow; }))
                    return false;
            }
            SECS_MSG_INFO info;
            std::memset(&info, 0, sizeof info);
            info.stream = 6;
            info.function = 11;
            info.wbit = 1;
            std::unique_ptr<void, void (*)(void*)> body(SequenceBody(sequence),
                                                        QL_DelereDataObject);
            if (QL_SendAsyncMessage(m_host, &info, body.get()) != 0)
                return false;
            m_sentSystemBytes[sequence].store(info.systemBytes);
        }
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, 60s, [&] { return m_answered >= count; });
    }

    std::vector<std::atomic<uint32_t>> m_equipmentSeen;
    std::vector<std::atomic<uint32_t>> m_hostSeen;
    std::vector<std::atomic<uint32_t>> m_replySystemBytes;
    std::vector<std::atomic<uint32_t>> m_sentSystemBytes;
    std::atomic<uint32_t> m_strays{0};  // answers that name no message sent

private:
    static void OnState(int state, void* user)
    {
        if (state != QL_STATE_SELECT)
            return;
        auto* self = static_cast<SoakPair*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        ++self->m_selected;
        self->m_changed.notify_all();
    }

    static void OnEquipmentReceive(void* comm, SECS_MSG_INFO info, void* data, void* user)
    {
        auto* self = static_cast<SoakPair*>(user);
        const uint32_t sequence = ReadSequence(data);
        QL_DelereDataObject(data);
        if (info.stream != 6 || info.function != 11 || sequence >= self->m_equipmentSeen.size()) {
            self->m_strays.fetch_add(1);
            return;
        }
        self->m_equipmentSeen[sequence].fetch_add(1);
        SECS_MSG_INFO reply;
        std::memset(&reply, 0, sizeof reply);
        reply.stream = 6;
        reply.function = 12;
        reply.systemBytes = info.systemBytes;
        std::unique_ptr<void, void (*)(void*)> body(SequenceBody(sequence), QL_DelereDataObject);
        QL_SendReplyMessage(comm, reply, body.get());
    }

    static void OnHostReceive(void*, SECS_MSG_INFO info, void* data, void* user)
    {
        auto* self = static_cast<SoakPair*>(user);
        const uint32_t sequence = ReadSequence(data);
        QL_DelereDataObject(data);
        if (info.stream != 6 || info.function != 12 || sequence >= self->m_hostSeen.size()) {
            self->m_strays.fetch_add(1);
            return;
        }
        self->m_replySystemBytes[sequence].store(info.systemBytes);
        // Counted before the waiter can see it, so the test reads final counts.
        self->m_hostSeen[sequence].fetch_add(1);
        std::lock_guard<std::mutex> guard(self->m_lock);
        ++self->m_answered;
        self->m_changed.notify_all();
    }

    void* m_equipment = nullptr;
    void* m_host = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_selected = 0;
    uint32_t m_answered = 0;
};

// Counts and system bytes after an exchange of `count` messages.
void ExpectEachAnsweredOnce(SoakPair& pair, uint32_t count)
{
    uint32_t notOnce = 0;
    uint32_t wrongSystemBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pair.m_equipmentSeen[i].load() != 1 || pair.m_hostSeen[i].load() != 1)
            ++notOnce;
        if (pair.m_replySystemBytes[i].load() != pair.m_sentSystemBytes[i].load())
            ++wrongSystemBytes;
    }
    EXPECT_EQ(notOnce, 0u) << "messages not received or answered exactly once";
    EXPECT_EQ(wrongSystemBytes, 0u) << "answers with other system bytes than their message";
    EXPECT_EQ(pair.m_strays.load(), 0u);
}

TEST(QuenletSoak, HundredThousandAsyncMessagesAnsweredOnceWithoutLeaks)
{
    // A first round loads the libraries and starts their process-wide
    // objects, so that what is measured afterwards is per connection.
    {
        SoakPair warmUp(kWarmUpMessages);
        ASSERT_TRUE(warmUp.Start());
        ASSERT_TRUE(warmUp.Exchange(kWarmUpMessages));
    }
    ASSERT_TRUE(ThreadsBackTo(CountEntries("/proc/self/task")));
    const std::size_t fdBaseline = CountEntries("/proc/self/fd");
    const std::size_t threadBaseline = CountEntries("/proc/self/task");
    [[maybe_unused]] const long long heapBaseline = HeapInUse();

    {
        SoakPair pair(kMessages);
        ASSERT_TRUE(pair.Start());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(pair.Exchange(kMessages)) << "answers stalled";
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Late duplicates would show up in the counts below.
        std::this_thread::sleep_for(200ms);
        ExpectEachAnsweredOnce(pair, kMessages);
        RecordProperty("messages_per_second", static_cast<int>(kMessages / seconds));
    }

    EXPECT_EQ(CountEntries("/proc/self/fd"), fdBaseline) << "descriptors left open";
    EXPECT_TRUE(ThreadsBackTo(threadBaseline)) << "threads left running";
#if defined(SOAK_WITH_LSAN)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks";
#elif defined(SOAK_WITH_TSAN)
    // ThreadSanitizer's allocator keeps no such statistics.
#else
    const long long growth = HeapInUse() - heapBaseline;
    EXPECT_LT(growth, kHeapSlack) << "heap grew by " << growth << " bytes";
#endif
}

}  // namespace
