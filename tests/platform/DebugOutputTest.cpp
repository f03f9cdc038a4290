/*
 * Checks that a sink set with SetDebugSink receives each DebugOutput text whole, even one holding
 * a zero byte, until the previous sink is put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"

TEST(DebugOutput, SinkCapturesTextsAndCanBeRestored)
{
    std::vector<std::string> seen;
    platform::DebugSink previous =
        platform::SetDebugSink([&](std::string_view text) { seen.emplace_back(text); });
    platform::DebugOutput("first");
    platform::DebugOutput(std::string_view("with\0zero", 9));
    // SetDebugSink returns the sink it replaces, so putting the old one back hands over the test's
    // own lambda.
    platform::DebugSink mine = platform::SetDebugSink(previous);
    platform::DebugOutput("not captured");

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "first");
    EXPECT_EQ(seen[1], std::string("with\0zero", 9));
    EXPECT_TRUE(static_cast<bool>(mine));
}
