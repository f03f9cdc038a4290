// The window's communication steps run in the order they come, those behind
// a held step once it is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/CCommSteps.h"

namespace {

TEST(CCommSteps, StepsRunInTheirOrderAroundHeldOnes)
{
    CCommSteps steps;
    std::vector<std::string> ran;
    const auto step = [&](std::string name) {
        return [&ran, name] { ran.push_back(name); };
    };

    steps.Run(step("a"));
    EXPECT_EQ(ran, std::vector<std::string>{"a"}) << "nothing held: at once";

    steps.Run([&] {
        ran.push_back("send 1");
        steps.Hold();
    });
    steps.Run(step("received"));
    steps.Run([&] {
        ran.push_back("send 2");
        steps.Hold();
    });
    steps.Run(step("state"));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "send 1"}));
    EXPECT_TRUE(steps.Held());
    EXPECT_EQ(steps.Waiting(), 3u);

    steps.Resume();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "send 1", "received", "send 2"}))
        << "up to the next step that holds";
    EXPECT_TRUE(steps.Held());
    steps.Resume();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "send 1", "received", "send 2", "state"}));
    EXPECT_FALSE(steps.Held());
    EXPECT_EQ(steps.Waiting(), 0u);
    steps.Resume();
    EXPECT_EQ(ran.size(), 5u) << "a resume with nothing held runs nothing again";

    // The held step's last part runs first on resuming, and may hold again.
    steps.Run([&] {
        ran.push_back("room");
        steps.Hold();
    });
    steps.Run(step("after"));
    steps.Resume([&] {
        ran.push_back("send");
        steps.Hold();
    });
    EXPECT_EQ(ran.back(), "send");
    steps.Resume([&] { ran.push_back("sent"); });
    EXPECT_EQ(std::vector<std::string>(ran.end() - 4, ran.end()),
              (std::vector<std::string>{"room", "send", "sent", "after"}));
}

// A step that runs further steps, or whose send is done before it returns
// (it resumes itself), keeps the order: the new steps run after it.
TEST(CCommSteps, StepsRunFromAStepGoBehindIt)
{
    CCommSteps steps;
    std::vector<std::string> ran;
    steps.Run([&] {
        steps.Run([&] { ran.push_back("inner"); });
        ran.push_back("outer");
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));

    ran.clear();
    steps.Run([&] {
        steps.Hold();
        steps.Run([&] { ran.push_back("behind"); });
        steps.Resume();
        ran.push_back("held and resumed");
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"held and resumed", "behind"}));
    EXPECT_FALSE(steps.Held());
}

}  // namespace
