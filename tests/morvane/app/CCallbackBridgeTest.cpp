#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "FakeKest.h"
#include "WindowThread.h"
#include "morvane/app/CCallbackBridge.h"
#include "morvane/app/CCommLifetime.h"
#include "morvane/app/CKestHandle.h"
#include "morvane/app/CMessageTreeWindow.h"
#include "morvane/app/KestBinding.h"
#include "morvane/app/KestCallbacks.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/CMorvaneDoc.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kGenerous = 20s;

// A window thread and a bridge onto it.
struct Bridged
{
    WindowThread window;
    std::atomic<int> posted{0};
    CCallbackBridge bridge{[this](CCallbackBridge::Task task) {
                               ++posted;
                               window.Post(std::move(task));
                           },
                           window.Id()};
};

// Blocks a thread until Open.
class Gate
{
public:
    void Wait() { m_opened.wait(); }
    bool WaitFor(std::chrono::seconds limit)
    {
        return m_opened.wait_for(limit) == std::future_status::ready;
    }
    void Open() { m_open.set_value(); }

private:
    std::promise<void> m_open;
    std::shared_future<void> m_opened = m_open.get_future().share();
};

TEST(CCallbackBridge, RunsTheHandlerOnTheWindowThreadWhileTheCallerWaits)
{
    Bridged b;
    std::string text = "S1F13";
    std::thread::id ranOn;
    std::string seen;
    EXPECT_TRUE(b.bridge.Call([&] {
        ranOn = std::this_thread::get_id();
        seen = text;
    }));
    EXPECT_EQ(ranOn, b.window.Id());
    EXPECT_EQ(seen, "S1F13");

    bool straight = false;
    b.window.Run([&] { straight = b.bridge.Call([&] { ranOn = std::this_thread::get_id(); }); });
    EXPECT_TRUE(straight);
    EXPECT_EQ(b.posted.load(), 1) << "on the window thread nothing is posted";
}

TEST(CCallbackBridge, AWaitingCallerIsReleasedWhenTheBridgeIsShut)
{
    Bridged b;
    Gate gate;
    b.window.Post([&] { gate.Wait(); });  // the window thread is busy
    std::atomic<bool> handled{false};
    auto caller = std::async(std::launch::async, [&] { return b.bridge.Call([&] { handled = true; }); });
    while (b.posted.load() == 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(caller.wait_for(50ms), std::future_status::timeout);
    b.bridge.Shut();
    ASSERT_EQ(caller.wait_for(kGenerous), std::future_status::ready);
    EXPECT_FALSE(caller.get());
    gate.Open();
    b.window.Run([] {});
    EXPECT_FALSE(handled) << "a task that runs after the shut does nothing";
    EXPECT_FALSE(b.bridge.Call([&] { handled = true; }));
    b.window.Run([&] { EXPECT_FALSE(b.bridge.Call([&] { handled = true; })); });
    EXPECT_FALSE(handled) << "later events are dropped";
}

TEST(CCallbackBridge, ShutWaitsForAHandlerThatIsAlreadyRunning)
{
    Bridged b;
    Gate inHandler, finish;
    std::atomic<bool> finished{false};
    auto caller = std::async(std::launch::async, [&] {
        return b.bridge.Call([&] {
            inHandler.Open();
            finish.Wait();
            finished = true;
        });
    });
    inHandler.Wait();
    b.bridge.Shut();
    EXPECT_EQ(caller.wait_for(50ms), std::future_status::timeout);
    finish.Open();
    ASSERT_EQ(caller.wait_for(kGenerous), std::future_status::ready);
    EXPECT_TRUE(caller.get());
    EXPECT_TRUE(finished);
}

TEST(CCallbackBridge, PostQueuesWithoutWaitingAndShutDropsWhatIsStillQueued)
{
    Bridged b;
    Gate gate;
    b.window.Post([&] { gate.Wait(); });  // the window thread is busy
    std::vector<std::thread::id> ranOn;   // window thread only
    EXPECT_TRUE(b.bridge.Post([&] { ranOn.push_back(std::this_thread::get_id()); }));
    EXPECT_TRUE(b.bridge.Post([&] { ranOn.push_back(std::this_thread::get_id()); }));
    gate.Open();
    b.window.Run([] {});
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{b.window.Id(), b.window.Id()}));

    Gate again;
    b.window.Post([&] { again.Wait(); });
    EXPECT_TRUE(b.bridge.Post([&] { ranOn.clear(); }));
    b.bridge.Shut();
    EXPECT_FALSE(b.bridge.Post([&] { ranOn.clear(); }));
    again.Open();
    b.window.Run([] {});
    EXPECT_EQ(ranOn.size(), 2u) << "a task queued before the shut does nothing after it";
}

// Records the events that reach the message tree.
struct RecordingSink : CSecsMessageSink
{
    void OnSecsMessage(int message, const void*, const void* param2) override
    {
        messages.push_back(std::to_string(message) + " " + static_cast<const char*>(param2));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> messages;  // window thread only
    std::vector<std::thread::id> threads;
};

TEST(KestCallbacks, EachSendsOnlyItsOwnEventToTheWindow)
{
    Bridged b;
    RecordingSink sink;
    CMessageTreeWindow window(b.bridge, sink);
    char list[] = "1 13 1 5 {} {}";
    char state[] = "state_Select";
    KestReceiveCallback("whenever_Receive", nullptr, list, &window);
    KestReceiveCallback("whenever_State", nullptr, state, &window);
    KestStateCallback("whenever_State", nullptr, state, &window);
    KestStateCallback("whenever_Receive", nullptr, list, &window);
    KestStateCallback("whenever_State", nullptr, state, nullptr);
    KestReceiveCallback(nullptr, nullptr, list, &window);
    b.window.Run([] {});
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"10181 1 13 1 5 {} {}", "10182 state_Select"}));
    for (std::thread::id id : sink.threads)
        EXPECT_EQ(id, b.window.Id());
}

// A sink that prepares received messages ahead, as the message tree does.
struct PreparingSink : RecordingSink
{
    std::function<void()> Prepare(int message, const void* param2) override
    {
        if (message != WM_SECS_RECEIVE)
            return {};
        preparedOn.push_back(std::this_thread::get_id());  // one caller at a time here
        return [this, text = std::string(static_cast<const char*>(param2))] {
            messages.push_back("prepared " + text);
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::vector<std::thread::id> preparedOn;
};

// A received message is prepared on the thread that delivers it, before the
// window thread is asked; the window thread runs what was prepared, and
// every event still reaches it in the order delivered.
TEST(KestCallbacks, AReceivedMessageIsPreparedOnTheCallingThread)
{
    Bridged b;
    PreparingSink sink;
    CMessageTreeWindow window(b.bridge, sink);
    std::thread engine([&] {
        char list[] = "6 11 1 5 {} {}";
        char state[] = "state_Select";
        KestStateCallback("whenever_State", nullptr, state, &window);
        KestReceiveCallback("whenever_Receive", nullptr, list, &window);
        KestStateCallback("whenever_State", nullptr, state, &window);
    });
    const std::thread::id engineId = engine.get_id();
    engine.join();
    b.window.Run([] {});
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"10182 state_Select",
                                                       "prepared 6 11 1 5 {} {}",
                                                       "10182 state_Select"}));
    EXPECT_EQ(sink.preparedOn, std::vector<std::thread::id>{engineId});
    for (std::thread::id id : sink.threads)
        EXPECT_EQ(id, b.window.Id());
}

// A Kest object whose Release waits for its dispatcher thread, as the real
// one does; the dispatcher reports received messages until it is stopped.
class DispatchingKest : public FakeKest
{
public:
    void StartDispatching()
    {
        m_dispatcher = std::thread([this] {
            char list[] = "1 13 1 5 {} {}";
            while (!m_stop.load()) {
                if (receive != nullptr)
                    receive("whenever_Receive", nullptr, list, receiveUser);
                ++dispatched;
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void Release() override
    {
        FakeKest::Release();
        m_stop = true;
        m_dispatcher.join();
        released.Open();
    }
    std::atomic<int> dispatched{0};
    Gate released;  // open once Release has returned

private:
    std::atomic<bool> m_stop{false};
    std::thread m_dispatcher;
};

// Hands tasks to a window thread and opens `firstPost` with the first: a
// caller of the bridge waits for the window thread from then on.
struct CountedPost
{
    void operator()(CCallbackBridge::Task task) const
    {
        window.Post(std::move(task));
        if (posts.fetch_add(1) == 0)
            firstPost.Open();
    }
    WindowThread& window;
    std::atomic<int>& posts;
    Gate& firstPost;
};

// Communication on a window thread of its own, its callbacks registered as
// the message tree registers them.
struct Communicating
{
    explicit Communicating(CKestExport* kest)
    {
        InstallKest(kest);
        CKestHandle().RegisterCallback("whenever_Receive", KestReceiveCallback, &tree);
    }

    WindowThread window;
    std::atomic<int> posts{0};
    Gate firstPost;
    CCommLifetime comm{CountedPost{window, posts, firstPost}, window.Id()};
    RecordingSink sink;
    CMessageTreeWindow tree{comm.Bridge(), sink};
};

// A close releases the object while its dispatcher waits in the bridge for a
// window thread that is itself busy enabling communication again: the close
// holds nothing the window thread waits for, so everything ends.
TEST(KestRelease, ACloseNeverDeadlocksAgainstTheWindowThread)
{
    ScopedMissingKestLibrary missing;
    DispatchingKest kest;
    Communicating c(&kest);
    kest.StartDispatching();
    while (kest.dispatched.load() < 3)
        std::this_thread::sleep_for(1ms);

    Gate busy;
    std::atomic<int> enableResult{0};
    c.window.Post([&] { c.comm.Close(); });
    c.window.Post([&] {
        busy.Wait();
        // Enabling again while the close runs: Create asks the slot.
        CKestHandle windowHandle = missing.Handle();
        windowHandle.Create();
        enableResult = windowHandle.Start({}, "");
    });
    std::this_thread::sleep_for(20ms);
    busy.Open();
    EXPECT_TRUE(kest.released.WaitFor(kGenerous));
    c.window.Run([] {});
    EXPECT_EQ(kest.Count("Release"), 1);
    EXPECT_EQ(enableResult.load(), KEST_ERR_NO_INTERFACE);
    c.window.Run([&] {
        EXPECT_GE(c.sink.messages.size(), 3u);
        for (std::thread::id id : c.sink.threads)
            EXPECT_EQ(id, c.window.Id());
        c.comm.ShutDown();
    });
}

// The window thread ends communication while Kest's dispatcher waits in the
// bridge for it: the bridge is shut before the release waits for that
// dispatcher, whoever asks for the end and however it was started.
TEST(KestRelease, EndingCommunicationWhileKestWaitsForTheWindowThreadEnds)
{
    ScopedMissingKestLibrary missing;
    struct Case
    {
        const char* how;
        std::function<void(Communicating&)> end;
    };
    const Case cases[] = {
        {"ShutDown", [](Communicating& c) { c.comm.ShutDown(); }},
        {"a close, then ShutDown",
         [](Communicating& c) {
             c.comm.Close();
             c.comm.ShutDown();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        DispatchingKest kest;
        Communicating c(&kest);
        Gate ended;
        c.window.Post([&] {
            kest.StartDispatching();
            c.firstPost.Wait();  // the dispatcher waits for this thread
            k.end(c);
            ended.Open();
        });
        ASSERT_TRUE(ended.WaitFor(kGenerous)) << "the end waits for a thread that waits for it";
        EXPECT_EQ(kest.Count("Release"), 1);
        EXPECT_TRUE(c.sink.messages.empty());
    }
}

// The document ends communication as it goes, though nothing else did.
TEST(KestRelease, ADocumentGoingWhileKestWaitsForTheWindowThreadEnds)
{
    ScopedMissingKestLibrary missing;
    DispatchingKest kest;
    WindowThread window;
    std::atomic<int> posts{0};
    Gate firstPost;
    std::unique_ptr<CMorvaneDoc> doc;
    RecordingSink sink;
    std::unique_ptr<CMessageTreeWindow> tree;
    window.Run([&] {
        doc = std::make_unique<CMorvaneDoc>(CountedPost{window, posts, firstPost},
                                            missing.Handle());
        tree = std::make_unique<CMessageTreeWindow>(doc->Comm().Bridge(), sink);
    });
    InstallKest(&kest);
    CKestHandle().RegisterCallback("whenever_Receive", KestReceiveCallback, tree.get());
    Gate gone;
    window.Post([&] {
        kest.StartDispatching();
        firstPost.Wait();
        doc.reset();
        gone.Open();
    });
    ASSERT_TRUE(gone.WaitFor(kGenerous)) << "the document waits for a thread that waits for it";
    EXPECT_EQ(kest.Count("Release"), 1);
}

// A release takes the object away at once, so that later calls find none,
// but calls Kest's Release only after the calls already running returned.
TEST(KestRelease, WaitsForCallsInProgressWithoutHoldingTheLock)
{
    ScopedMissingKestLibrary missing;
    class BlockingKest : public FakeKest
    {
    public:
        int SendAsync(int s, int f, bool w, const char* t) override
        {
            entered.Open();
            leave.Wait();
            return FakeKest::SendAsync(s, f, w, t);
        }
        Gate entered, leave;
    } kest;
    InstallKest(&kest);
    auto sender = std::async(std::launch::async, [] { return CKestHandle().SendAsync(1, 1, false, ""); });
    kest.entered.Wait();
    auto releaser = std::async(std::launch::async, [] { CKestHandle().Release(); });
    while (g_kestSlot.Current() != nullptr)
        std::this_thread::sleep_for(1ms);

    EXPECT_EQ(CKestHandle().SendAsync(1, 1, false, ""), KEST_ERR_NO_INTERFACE);
    missing.Handle().Create();  // would hang if the release held the slot's lock
    EXPECT_EQ(releaser.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(kest.Count("Release"), 0) << "the object is whole while a call uses it";

    kest.leave.Open();
    EXPECT_EQ(sender.get(), 0);
    ASSERT_EQ(releaser.wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(kest.Count("Release"), 1);
}

}  // namespace
