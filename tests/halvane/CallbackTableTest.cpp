/*
 * These tests cover CCallbackTable, which maps an event name to one callback function and its user
 * pointer through Add, Find and Remove. The first Add for a name is kept and later ones are
 * ignored, even when the first one's function is null; only Remove frees the name for a new Add.
 * Find matches names exactly and clears both outputs when nothing is stored under the name, but
 * leaves them untouched for a null name. The last two tests show that a callback run after Find
 * may itself call Add, and that concurrent Adds leave each name with a function and user from a
 * single call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "halvane/commonfunc/CCallbackTable.h"

namespace {

// ProcA and ProcB differ only in what they return; the tests tell registrations apart by comparing
// these function addresses.
int ProcA(const char*, const void*, int, const void*, int, void*) { return 1; }
int ProcB(const char*, const void*, int, const void*, int, void*) { return 2; }

// These two globals serve only as distinct addresses that identify which user pointer Find
// reported.
int g_userA = 0;
int g_userB = 0;

TEST(CallbackTable, FirstRegistrationWins)
{
    CCallbackTable table;
    table.Add("whenever_Receive", ProcA, &g_userA);
    // This second Add for the same name is ignored rather than replacing the first, so Find still
    // reports ProcA with &g_userA.
    table.Add("whenever_Receive", ProcB, &g_userB);

    HsmsEventProc fn = nullptr;
    void* user = nullptr;
    ASSERT_TRUE(table.Find("whenever_Receive", &fn, &user));
    EXPECT_EQ(fn, &ProcA);
    EXPECT_EQ(user, &g_userA);
}

TEST(CallbackTable, NullFunctionBlocksTheEventForGood)
{
    CCallbackTable table;
    // A null function still takes the name, so the later Add of ProcB is discarded.
    table.Add("whenever_State", nullptr, &g_userA);
    table.Add("whenever_State", ProcB, &g_userB);

    HsmsEventProc fn = ProcB;
    void* user = nullptr;
    // Find returns false for the stored null function but still writes both outputs: fn is
    // overwritten from the preset ProcB to null, and user becomes &g_userA.
    EXPECT_FALSE(table.Find("whenever_State", &fn, &user));
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(user, &g_userA);  // the entry is reported as stored
}

TEST(CallbackTable, NamesCompareExactly)
{
    CCallbackTable table;
    table.Add("whenever_receive", ProcA, &g_userA);
    table.Add("whenever_Trace", ProcB, &g_userB);

    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"whenever_Receive", false}, {"whenever_receive", true}, {"whenever_Trace", true},
        {"whenever_Trace ", false},  {"", false},
    };
    // Each output is preset to a non-null value, so a miss must actively clear both.
    // "whenever_Receive" differs from the registered "whenever_receive" only in case, and
    // "whenever_Trace " only by a trailing space; neither is found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HsmsEventProc fn = ProcA;
        void* user = &g_userB;
        EXPECT_EQ(table.Find(c.name, &fn, &user), c.found);
        if (!c.found) {
            EXPECT_EQ(fn, nullptr);
            EXPECT_EQ(user, nullptr);
        }
    }
}

TEST(CallbackTable, NullNameChangesNothing)
{
    CCallbackTable table;
    // Add and Remove ignore a null name, and Find with it returns false without writing the
    // outputs, unlike a missing name, which clears them.
    table.Add(nullptr, ProcA, &g_userA);
    table.Remove(nullptr);
    HsmsEventProc fn = ProcB;
    void* user = &g_userB;
    EXPECT_FALSE(table.Find(nullptr, &fn, &user));
    EXPECT_EQ(fn, &ProcB);
    EXPECT_EQ(user, &g_userB);
}

TEST(CallbackTable, RemoveLetsANewRegistrationIn)
{
    CCallbackTable table;
    table.Add("whenever_Receive", ProcA, &g_userA);
    // After Remove the name is free, so the Add of ProcB wins instead of being ignored as a second
    // registration.
    table.Remove("whenever_Receive");
    HsmsEventProc fn = nullptr;
    void* user = nullptr;
    EXPECT_FALSE(table.Find("whenever_Receive", &fn, &user));
    table.Add("whenever_Receive", ProcB, &g_userB);
    ASSERT_TRUE(table.Find("whenever_Receive", &fn, &user));
    EXPECT_EQ(fn, &ProcB);
}

// A callback may register further names: nothing of the table is held
// while the function found runs.
int ProcRegisters(const char*, const void*, int, const void*, int, void* user)
{
    // The user pointer carries the table itself, as passed at registration, so the callback can
    // add a name to the table that found it.
    static_cast<CCallbackTable*>(user)->Add("whenever_Later", ProcA, nullptr);
    return 0;
}

TEST(CallbackTable, CallbackMayRegisterFromAnotherThread)
{
    CCallbackTable table;
    table.Add("whenever_Receive", ProcRegisters, &table);
    // Find and the call both run on another thread, and the join means that thread's Add has
    // completed before the main thread looks up whenever_Later.
    std::thread caller([&] {
        HsmsEventProc fn = nullptr;
        void* user = nullptr;
        if (table.Find("whenever_Receive", &fn, &user))
            fn("whenever_Receive", nullptr, 0, nullptr, 0, user);
    });
    caller.join();
    HsmsEventProc fn = nullptr;
    void* user = nullptr;
    EXPECT_TRUE(table.Find("whenever_Later", &fn, &user));
}

TEST(CallbackTable, ConcurrentRegistrationsKeepOneWinnerPerName)
{
    CCallbackTable table;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Eight threads race over the same 200 names. Even t registers ProcA and odd t registers
        // ProcB, with user set to t+1 so it is never null and encodes the thread.
        threads.emplace_back([&table, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string name = "whenever_" + std::to_string(i);
                table.Add(name.c_str(), t % 2 == 0 ? ProcA : ProcB,
                          reinterpret_cast<void*>(static_cast<intptr_t>(t + 1)));
                HsmsEventProc fn = nullptr;
                void* user = nullptr;
                table.Find(name.c_str(), &fn, &user);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < 200; ++i) {
        const std::string name = "whenever_" + std::to_string(i);
        HsmsEventProc fn = nullptr;
        void* user = nullptr;
        ASSERT_TRUE(table.Find(name.c_str(), &fn, &user));
        // Decoding user back to t checks that the pair is consistent. For example, user 4 gives t
        // 3, which is odd, so fn must be ProcB; one thread's function stored with another thread's
        // user would fail.
        const auto t = reinterpret_cast<intptr_t>(user) - 1;
        EXPECT_EQ(fn, t % 2 == 0 ? &ProcA : &ProcB) << name;  // fn and user from one call
    }
}

}  // namespace
