/*
 * Checks CHsmsParam: its defaults, how SetParam turns key and value text into settings, and how
 * NextSystemBytes hands out transaction ids. SetParam matches keys exactly, parses numbers with
 * saturation to 32 bits, clamps T1 to T8 into per-timer ranges and keeps the address as text. Each
 * case runs on a fresh object and is compared against a full snapshot, so a change to any other
 * setting also shows up. NextSystemBytes runs through 1 to 4095 and wraps, gives distinct values
 * across threads, and skips values that an installed pending check reports as in use, handing one
 * out anyway when every value is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "halvane/commonfunc/CHsmsParam.h"

namespace {

using Settings = std::map<std::string, std::string>;

// Renders every configurable setting as text in one map, so a failing comparison prints the whole
// difference. The int settings are atomics and are read with load.
Settings Snapshot(const CHsmsParam& p)
{
    auto n = [](const std::atomic<int>& value) { return std::to_string(value.load()); };
    return {
        {"Port", n(p.m_nPort)},   {"PassiveMode", p.m_bPassiveMode ? "true" : "false"},
        {"TcpAddress", p.m_strTcpAddress},
        {"DeviceID", n(p.m_nDeviceID)},
        {"T1", n(p.m_nT1)},       {"T2", n(p.m_nT2)}, {"T3", n(p.m_nT3)}, {"T4", n(p.m_nT4)},
        {"T5", n(p.m_nT5)},       {"T6", n(p.m_nT6)}, {"T7", n(p.m_nT7)}, {"T8", n(p.m_nT8)},
    };
}

TEST(HsmsParam, Defaults)
{
    CHsmsParam param;
    const Settings expected = {
        {"Port", "5555"}, {"PassiveMode", "true"}, {"TcpAddress", ""}, {"DeviceID", "0"},
        {"T1", "1000"},   {"T2", "1000"},          {"T3", "45000"},    {"T4", "1000"},
        {"T5", "10000"},  {"T6", "5000"},          {"T7", "10000"},    {"T8", "5000"},
    };
    EXPECT_EQ(Snapshot(param), expected);
    // These are runtime state, not settings, so they are absent from the snapshot. The three
    // linktest events start unset.
    EXPECT_EQ(param.m_nRunState, 1);
    EXPECT_EQ(param.m_bSelected, 0);
    EXPECT_EQ(param.m_nIdleTime, 0);
    EXPECT_FALSE(param.m_hLinktestEnable.IsSet());
    EXPECT_FALSE(param.m_hLinktestStop.IsSet());
    EXPECT_FALSE(param.m_hLinktestOver.IsSet());
}

// Every case expects SetParam to return 0. The setting field names the one Snapshot entry that
// differs from the defaults.
struct SettingCase {
    const char* key;
    const char* value;
    const char* setting;   // the setting that changes; nullptr: none does
    const char* expected;  // its value afterwards
};

// Worked numbers: "4294967296" is 2^32, beyond int, so it saturates to 2147483647 instead of
// wrapping to 0. "1e5" stops at 'e' and gives 1. "xyz" gives 0, which the T1 lower bound lifts to
// 100. The cases show these timer ranges: T1 100-10000, T2 200-25000, T3 and T4 1000-120000, T6
// 1000-240000, T5 and T7 at most 240000, T8 at most 120000.
const SettingCase kSettingCases[] = {
    // Plain numbers and what atol makes of text.
    {"Port", "6000", "Port", "6000"},
    {"Port", "70000", "Port", "70000"},
    {"Port", "abc", "Port", "0"},
    {"Port", "  \t\n+42rest", "Port", "42"},
    {"Port", "- 5", "Port", "0"},
    {"Port", "+-5", "Port", "0"},
    {"Port", "1e5", "Port", "1"},
    {"Port", "0x10", "Port", "0"},
    {"Port", "\xA0" "12", "Port", "0"},  // 0xA0 is no white space, whatever the locale
    {"DeviceID", "-1", "DeviceID", "-1"},
    {"DeviceID", "70000", "DeviceID", "70000"},
    // Numbers beyond 32 bits saturate, never wrap.
    {"Port", "4294967296", "Port", "2147483647"},
    {"DeviceID", "2147483647", "DeviceID", "2147483647"},
    {"DeviceID", "2147483648", "DeviceID", "2147483647"},
    {"DeviceID", "-2147483648", "DeviceID", "-2147483648"},
    {"DeviceID", "-2147483649", "DeviceID", "-2147483648"},
    {"DeviceID", "99999999999999999999999999", "DeviceID", "2147483647"},
    {"DeviceID", "-99999999999999999999999999", "DeviceID", "-2147483648"},
    {"DeviceID", "0000000000000000000000000012", "DeviceID", "12"},
    // Clamp bounds of T1 to T8.
    {"T1", "50", "T1", "100"},
    {"T1", "xyz", "T1", "100"},
    {"T1", "100", "T1", "100"},
    {"T1", "10000", "T1", "10000"},
    {"T1", "10001", "T1", "10000"},
    {"T2", "-5", "T2", "200"},
    {"T2", "25001", "T2", "25000"},
    {"T3", "200000", "T3", "120000"},
    {"T3", "999", "T3", "1000"},
    {"T3", "1000", "T3", "1000"},
    {"T3", "120000", "T3", "120000"},
    {"T3", "99999999999", "T3", "120000"},
    {"T3", "-99999999999", "T3", "1000"},
    {"T4", "0", "T4", "1000"},
    {"T4", "120001", "T4", "120000"},
    {"T5", "240001", "T5", "240000"},
    {"T5", "4294967297", "T5", "240000"},
    {"T6", "999", "T6", "1000"},
    {"T6", "240000", "T6", "240000"},
    {"T7", "250000", "T7", "240000"},
    {"T8", "120001", "T8", "120000"},
    {"T8", "3000", "T8", "3000"},
    // PassiveMode: false exactly for the text "0".
    {"PassiveMode", "0", "PassiveMode", "false"},
    {"PassiveMode", "1", "PassiveMode", "true"},
    {"PassiveMode", "", "PassiveMode", "true"},
    {"PassiveMode", "false", "PassiveMode", "true"},
    {"PassiveMode", "00", "PassiveMode", "true"},
    {"PassiveMode", " 0", "PassiveMode", "true"},
    // The address is kept as given.
    {"TcpAddress", "192.168.1.20", "TcpAddress", "192.168.1.20"},
    {"TcpAddress", " not an address ", "TcpAddress", " not an address "},
    // Keys compare exactly: anything else changes nothing.
    {"t3", "5000", nullptr, nullptr},
    {"T3 ", "5000", nullptr, nullptr},
    {"port", "6000", nullptr, nullptr},
    {"PASSIVEMODE", "0", nullptr, nullptr},
    {"T9", "5000", nullptr, nullptr},
    {"", "5000", nullptr, nullptr},
};

TEST(HsmsParam, SetParamStoresParsesAndClamps)
{
    // A fresh CHsmsParam per case keeps one case's value from reaching the next.
    for (const SettingCase& c : kSettingCases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.value + "'");
        CHsmsParam param;
        // Starting from the defaults' snapshot and changing only the named entry checks that
        // nothing else moved. For unknown keys the expected map stays as it was.
        Settings expected = Snapshot(param);
        if (c.setting != nullptr)
            expected[c.setting] = c.expected;
        // SetParam returns 0 even for keys it ignores, so the result alone does not tell an
        // unknown key from a stored one.
        EXPECT_EQ(param.SetParam(c.key, c.value), 0);
        EXPECT_EQ(Snapshot(param), expected);
    }
}

// A null key or null value returns 39015 and must leave every setting unchanged, including the T3
// set just before.
TEST(HsmsParam, NullKeyOrValueIsRefused)
{
    CHsmsParam param;
    param.SetParam("T3", "5000");
    const Settings before = Snapshot(param);
    EXPECT_EQ(param.SetParam(nullptr, "6000"), 39015);
    EXPECT_EQ(param.SetParam("T3", nullptr), 39015);
    EXPECT_EQ(param.SetParam("TcpAddress", nullptr), 39015);
    EXPECT_EQ(param.SetParam(nullptr, nullptr), 39015);
    EXPECT_EQ(Snapshot(param), before);
}

// Each call overwrites the stored value, so the last one wins for both the flag and the number.
TEST(HsmsParam, LaterValueReplacesEarlier)
{
    CHsmsParam param;
    param.SetParam("PassiveMode", "0");
    param.SetParam("T3", "2000");
    param.SetParam("PassiveMode", "1");
    param.SetParam("T3", "3000");
    EXPECT_TRUE(param.m_bPassiveMode);
    EXPECT_EQ(param.m_nT3, 3000);
}

std::vector<int> Draw(CHsmsParam& param, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(param.NextSystemBytes());
    return values;
}

// The value at draw i is (i mod 4095) + 1. Index 4094 gives 4095, index 4095 wraps to 1, and the
// last index, 8191, gives 8191 mod 4095 + 1 = 2. Zero never appears.
TEST(HsmsParam, SystemBytesRunFrom1To4095AndWrap)
{
    CHsmsParam param;
    const std::vector<int> values = Draw(param, 4097 + 4095);
    for (int i = 0; i < 4095; ++i)
        ASSERT_EQ(values[i], i + 1);
    EXPECT_EQ(values[4095], 1);
    EXPECT_EQ(values[4096], 2);
    EXPECT_EQ(values.back(), 2);  // a second lap is the same
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);
}

// 8 threads times 500 calls is 4000 draws, below 4095, so the counter never wraps. 4000 distinct
// values from 1 to 4000 mean no value was handed out twice or skipped under concurrency.
TEST(HsmsParam, SystemBytesFromManyThreadsAreDistinct)
{
    CHsmsParam param;
    constexpr int kThreads = 8;
    constexpr int kCalls = 500;
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&param, &drawn, t] { drawn[t] = Draw(param, kCalls); });
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> distinct;
    for (const std::vector<int>& values : drawn) {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));  // no wrap in 4000 calls
        distinct.insert(values.begin(), values.end());
    }
    EXPECT_EQ(distinct.size(), size_t{kThreads * kCalls});
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), kThreads * kCalls);
}

// The pending check is asked about each candidate value. A value it reports as pending is passed
// over until it is free again.
TEST(HsmsParam, SystemBytesSkipPendingValues)
{
    CHsmsParam param;
    std::set<uint32_t> pending = {1, 2, 3, 4, 4095};
    param.SetPendingCheck([&pending](uint32_t sb) { return pending.count(sb) != 0; });

    EXPECT_EQ(param.NextSystemBytes(), 5);  // 1 to 4 are pending
    EXPECT_EQ(param.NextSystemBytes(), 6);
    pending.erase(1);
    EXPECT_EQ(Draw(param, 4094 - 6).back(), 4094);  // 7 to 4094: nothing skipped
    EXPECT_EQ(param.NextSystemBytes(), 1);     // 4095 still pending, 1 free again
    EXPECT_EQ(param.NextSystemBytes(), 5);     // 2 to 4 still pending
}

// With every value pending, the generator must still return. The check is consulted 4095 times,
// once per value, before one value is handed out regardless.
TEST(HsmsParam, SystemBytesStillComeWhenEveryValueIsPending)
{
    CHsmsParam param;
    int asked = 0;
    param.SetPendingCheck([&asked](uint32_t) {
        ++asked;
        return true;
    });
    const int first = param.NextSystemBytes();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 4095);
    EXPECT_EQ(asked, 4095);  // each value asked once, then one handed out anyway
    const int second = param.NextSystemBytes();
    // The counter still advances after that forced pick, so two calls in a row differ.
    EXPECT_NE(second, first);
}

}  // namespace
