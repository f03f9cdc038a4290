/*
 * Tests the table of message names in CSxFyNameMap: which keys of which streams are registered,
 * spot-checked names, names shared by several keys, keys registered with an empty name, and keys
 * that give no name. GetName returns the empty text both for a key with no entry and for a key
 * registered with an empty name. A probe tells the two apart by relying on AddName never replacing
 * an entry that is already there.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "morvane/library/CSxFyNameMap.h"
#include "morvane/library/SxFyText.h"

namespace {

// Begins with a control byte, so no name in the table can equal it.
const std::string kProbe = "\x01probe";

// A key is registered when adding a name for it changes nothing; this tells
// registered keys with an empty name from absent ones.
bool IsRegistered(CSxFyNameMap& names, const std::string& key)
{
    // Registers the key in this map when it was absent, so each map can probe a given key only
    // once; a second probe of the same key would always report it as registered.
    names.AddName(key, kProbe);
    return names.GetName(key) != kProbe;
}

// Functions of every registered key per stream, found by probing a range
// well beyond the table.
std::map<int, std::vector<int>> RegisteredFunctions()
{
    // A map of its own, because probing changes the map it probes.
    CSxFyNameMap names;
    std::map<int, std::vector<int>> functions;
    // The ranges go one past each end and far beyond stream 10 and function 255, so any stray
    // entry would be found.
    for (int stream = -1; stream <= 130; ++stream) {
        for (int function = -1; function <= 260; ++function) {
            if (IsRegistered(names, NumbersToSxFy(stream, function)))
                functions[stream].push_back(function);
        }
    }
    return functions;
}

}  // namespace

TEST(SxFyNameMap, HoldsEveryRowOfStreamsOneToTen)
{
    const std::map<int, std::vector<int>> functions = RegisteredFunctions();
    // The counts add up to 266, the total checked below; stream 4 has 28 entries but its last
    // function is 41 because it has gaps.
    const std::map<int, size_t> expectedCount = {{1, 25}, {2, 51}, {3, 37}, {4, 28}, {5, 19},
                                                 {6, 31}, {7, 45}, {8, 5},  {9, 14}, {10, 11}};
    const std::map<int, int> lastFunction = {{1, 24}, {2, 50}, {3, 36}, {4, 41}, {5, 18},
                                             {6, 30}, {7, 44}, {8, 4},  {9, 13}, {10, 10}};
    size_t total = 0;
    std::set<int> streams;
    for (const auto& [stream, list] : functions) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        streams.insert(stream);
        total += list.size();
        ASSERT_TRUE(expectedCount.count(stream));
        EXPECT_EQ(list.size(), expectedCount.at(stream));
        // Every stream starts at function 0, which SpotChecks shows is named "Abort Transaction".
        EXPECT_EQ(list.front(), 0);
        EXPECT_EQ(list.back(), lastFunction.at(stream));
    }
    EXPECT_EQ(streams.size(), 10u);
    EXPECT_EQ(total, 266u);

    // Stream 4 skips most replies; the others have no gap.
    const std::vector<int> stream4 = {0,  1,  2,  3,  5,  7,  9,  11, 13, 15, 17, 18, 19, 20,
                                      21, 22, 23, 24, 25, 26, 27, 29, 31, 33, 35, 37, 39, 41};
    EXPECT_EQ(functions.at(4), stream4);
    for (int stream = 1; stream <= 10; ++stream) {
        if (stream == 4)
            continue;
        const std::vector<int>& list = functions.at(stream);
        // Without gaps, a list from 0 to its last function holds last+1 entries; for example,
        // stream 1 holds 25 entries, 0 to 24.
        EXPECT_EQ(static_cast<int>(list.size()), list.back() + 1) << "gap in stream " << stream;
    }
}

TEST(SxFyNameMap, SpotChecks)
{
    const CSxFyNameMap names;
    const std::map<std::string, std::string> expected = {
        {"S1F1", "Are You There Request"},
        {"S1F13", "Establish Communications Request"},
        {"S1F14", "Establish Communications Request Acknowledge"},
        {"S1F24", "Collection Event Namelist"},
        {"S2F41", "Host Command Send"},
        {"S2F50", "Enhanced Remote Command Acknowledge"},
        {"S3F36", "Reticle Transfer Job Request Acknowledgement"},
        {"S4F41", "Handoff Halt Acknowledge"},
        {"S5F1", "Alarm Report Send"},
        {"S6F11", "Event Report Send"},
        {"S6F24", "Request Spooled Data Acknowledgement Send"},
        {"S7F42", "Large Process Program Acknowledge"},
        {"S7F44", "Large Formatted Process Program Acknowledge"},
        {"S8F4", "Executive Program Data"},
        {"S9F13", "Conversation Timeout"},
        {"S10F3", "Terminal Display, Single"},
        {"S10F0", "Abort Transaction"},
    };
    for (const auto& [key, name] : expected)
        EXPECT_EQ(names.GetName(key), name) << key;
    for (int stream = 1; stream <= 10; ++stream)
        EXPECT_EQ(names.GetName(NumbersToSxFy(stream, 0)), "Abort Transaction");
}

TEST(SxFyNameMap, NamesSharedBySeveralKeysAndEmptyNames)
{
    const CSxFyNameMap names;
    for (const char* key : {"S2F39", "S4F25"})
        EXPECT_EQ(names.GetName(key), "Multi-Block Inquire") << key;
    for (const char* key : {"S2F40", "S4F26", "S6F6"})
        EXPECT_EQ(names.GetName(key), "Multi-Block Grant") << key;

    // Registered with an empty name: only these keys of streams 1 to 10.
    CSxFyNameMap probe;
    std::set<std::string> empty;
    for (int stream = 1; stream <= 10; ++stream) {
        for (int function = 0; function <= 60; ++function) {
            const std::string key = NumbersToSxFy(stream, function);
            // Short-circuit evaluation keeps the probe map from being touched by keys that have a
            // name; the probe map is kept apart from `names`, which stays const.
            if (names.GetName(key).empty() && IsRegistered(probe, key))
                empty.insert(key);
        }
    }
    EXPECT_EQ(empty, (std::set<std::string>{"S9F2", "S9F4", "S9F6", "S9F8", "S9F10", "S9F12",
                                            "S10F8"}));
}

TEST(SxFyNameMap, AbsentKeysGiveTheEmptyText)
{
    const CSxFyNameMap names;
    // GetName matches the exact text: lower case, zero-padded numbers, a trailing space and the
    // empty key all give no name, as do keys registered with an empty name, such as S9F2.
    for (const char* key : {"S9F2", "S4F4", "S4F40", "S11F1", "S0F0", "s1f1", "S01F01", "S1F25",
                            "S9F14", "S10F11", "S1F1 ", "", "S1F-0"})
        EXPECT_EQ(names.GetName(key), "") << key;
}

TEST(SxFyNameMap, FirstRegistrationStays)
{
    CSxFyNameMap names;
    // AddName keeps the entry that is already there, both for table entries and for keys that were
    // added later.
    names.AddName("S1F1", "Another Name");
    EXPECT_EQ(names.GetName("S1F1"), "Are You There Request");
    names.AddName("S99F1", "New");
    names.AddName("S99F1", "Newer");
    EXPECT_EQ(names.GetName("S99F1"), "New");
}

TEST(SxFyNameMap, GlobalInstanceIsReadyBeforeMain)
{
    // The global instance is already filled by the time a test reads it, with nothing called
    // first.
    EXPECT_EQ(g_sxfyNameMap.GetName("S1F13"), "Establish Communications Request");
    EXPECT_EQ(g_sxfyNameMap.GetName("S6F12"), "Event Report Acknowledge");
}
