#include <gtest/gtest.h>

#include <array>
#include <string>

#include "morvane/app/CSecsConfigFields.h"

TEST(CSecsConfigFields, ShowsTheDefaultSettings)
{
    const CSecsConfigFields fields;
    EXPECT_EQ(fields.address, "127.0.0.1");
    EXPECT_EQ(fields.port, "5555");
    EXPECT_EQ(fields.deviceId, "0");
    const std::array<std::string, 8> timers{"10000", "45000", "45000", "10000",
                                            "10000", "5000",  "10000", "5000"};
    EXPECT_EQ(fields.timers, timers);
    EXPECT_EQ(fields.mode, CSecsConfigFields::kModePassive);
    EXPECT_EQ(fields.GetSettings(), SECS_CONFIG_DATA{});
}

TEST(CSecsConfigFields, SettingsGoToTheFieldsAndComeBackWhole)
{
    SECS_CONFIG_DATA config;
    config.port = 6000;
    config.passiveMode = false;
    config.tcpAddress = "10.0.0.7";
    config.deviceId = -3;
    config.t1 = 1;
    config.t2 = 2;
    config.t3 = 3;
    config.t4 = 4;
    config.t5 = 5;
    config.t6 = 6;
    config.t7 = 7;
    config.t8 = 8;

    CSecsConfigFields fields;
    fields.SetSettings(config);
    EXPECT_EQ(fields.port, "6000");
    EXPECT_EQ(fields.address, "10.0.0.7");
    EXPECT_EQ(fields.deviceId, "-3");
    const std::array<std::string, 8> timers{"1", "2", "3", "4", "5", "6", "7", "8"};
    EXPECT_EQ(fields.timers, timers);
    EXPECT_EQ(fields.mode, CSecsConfigFields::kModeActive);

    fields.Ok();
    EXPECT_EQ(fields.GetSettings(), config);
}

TEST(CSecsConfigFields, OkReadsTheFieldsWithoutChecking)
{
    struct Case
    {
        std::string port;
        int32_t expected;
    };
    const Case cases[] = {
        {"70000", 70000}, {"-1", -1}, {"abc", 0}, {"12ab", 12}, {" 8080 ", 8080}, {"", 0},
    };
    for (const Case& c : cases) {
        CSecsConfigFields fields;
        fields.port = c.port;
        fields.address = " not an address";
        fields.timers[7] = "-45";
        fields.deviceId = "99999999999";
        fields.mode = CSecsConfigFields::kModeActive;
        fields.Ok();
        const SECS_CONFIG_DATA config = fields.GetSettings();
        EXPECT_EQ(config.port, c.expected) << c.port;
        EXPECT_EQ(config.tcpAddress, " not an address");
        EXPECT_EQ(config.t8, -45);
        EXPECT_EQ(config.deviceId, 2147483647);
        EXPECT_FALSE(config.passiveMode);
        EXPECT_EQ(config.t1, 10000);  // untouched fields keep the shown value
    }
}

TEST(CSecsConfigFields, CancelKeepsTheSettings)
{
    SECS_CONFIG_DATA config;
    config.port = 7000;
    CSecsConfigFields fields;
    fields.SetSettings(config);
    fields.port = "1";
    fields.mode = CSecsConfigFields::kModeActive;
    EXPECT_EQ(fields.GetSettings(), config);  // no Ok: the caller reads the kept copy
}
