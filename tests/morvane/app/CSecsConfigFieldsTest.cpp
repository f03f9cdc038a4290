#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ActiveSettings.h"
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
    const SECS_CONFIG_DATA config = ActiveSettings(6000, "10.0.0.7", 32767, 8);

    CSecsConfigFields fields;
    fields.SetSettings(config);
    EXPECT_EQ(fields.port, "6000");
    EXPECT_EQ(fields.address, "10.0.0.7");
    EXPECT_EQ(fields.deviceId, "32767");
    const std::array<std::string, 8> timers{"1", "2", "3", "4", "5", "6", "7", "8"};
    EXPECT_EQ(fields.timers, timers);
    EXPECT_EQ(fields.mode, CSecsConfigFields::kModeActive);

    EXPECT_EQ(fields.Ok(), "");
    EXPECT_EQ(fields.GetSettings(), config);
}

TEST(CSecsConfigFields, OkReadsNumbersAsTheFramedEditDoes)
{
    struct Case
    {
        std::string port;
        int32_t expected;
    };
    const Case cases[] = {
        {"65535", 65535}, {"1", 1}, {"12ab", 12}, {" 8080 ", 8080}, {"+80", 80},
    };
    for (const Case& c : cases) {
        CSecsConfigFields fields;
        fields.port = c.port;
        fields.address = "10.0.0.255";
        fields.timers[7] = "-45";
        fields.deviceId = " 32767x";
        fields.mode = CSecsConfigFields::kModeActive;
        EXPECT_EQ(fields.Ok(), "") << c.port;
        const SECS_CONFIG_DATA config = fields.GetSettings();
        EXPECT_EQ(config.port, c.expected) << c.port;
        EXPECT_EQ(config.tcpAddress, "10.0.0.255");
        EXPECT_EQ(config.t8, -45);  // the timers are kept as read
        EXPECT_EQ(config.deviceId, 32767);
        EXPECT_FALSE(config.passiveMode);
        EXPECT_EQ(config.t1, 10000);  // untouched fields keep the shown value
    }
}

TEST(CSecsConfigFields, OkRefusesWhatTheEngineWouldNotCarryAsShown)
{
    struct Case
    {
        std::string address;
        std::string port;
        std::string deviceId;
        std::string refusal;
    };
    const std::string badAddress = "”不是 IPv4 地址：请输入点分十进制的四个 0 到 255 的数，如 127.0.0.1";
    const Case cases[] = {
        {"not-an-ip", "5555", "0", "IP“not-an-ip" + badAddress},
        {"", "5555", "0", "IP“" + badAddress},
        {"256.0.0.1", "5555", "0", "IP“256.0.0.1" + badAddress},
        {"1.2.3", "5555", "0", "IP“1.2.3" + badAddress},
        {"1.2.3.4.5", "5555", "0", "IP“1.2.3.4.5" + badAddress},
        {"1..2.3", "5555", "0", "IP“1..2.3" + badAddress},
        {"1.2.3.0004", "5555", "0", "IP“1.2.3.0004" + badAddress},
        {" 1.2.3.4", "5555", "0", "IP“ 1.2.3.4" + badAddress},
        {"1.2.3.4 ", "5555", "0", "IP“1.2.3.4 " + badAddress},
        {"-1.2.3.4", "5555", "0", "IP“-1.2.3.4" + badAddress},
        {"localhost", "5555", "0", "IP“localhost" + badAddress},
        {"127.0.0.1", "117536", "0", "Port“117536”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "65536", "0", "Port“65536”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "0", "0", "Port“0”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "-1", "0", "Port“-1”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "abc", "0", "Port“abc”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "99999999999", "0", "Port“99999999999”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "5555", "70000", "Device ID“70000”超出范围：Device ID 取 0 到 32767"},
        {"127.0.0.1", "5555", "32768", "Device ID“32768”超出范围：Device ID 取 0 到 32767"},
        {"127.0.0.1", "5555", "-1", "Device ID“-1”超出范围：Device ID 取 0 到 32767"},
        // The address is checked first, then the port, then the device id.
        {"x", "0", "-1", "IP“x" + badAddress},
        {"1.1.1.1", "0", "-1", "Port“0”超出范围：Port 取 1 到 65535"},
    };
    SECS_CONFIG_DATA kept;
    kept.port = 6000;
    kept.tcpAddress = "10.1.1.1";
    kept.deviceId = 5;
    for (const Case& c : cases) {
        CSecsConfigFields fields;
        fields.SetSettings(kept);
        fields.address = c.address;
        fields.port = c.port;
        fields.deviceId = c.deviceId;
        fields.timers[0] = "1";
        fields.mode = CSecsConfigFields::kModeActive;
        EXPECT_EQ(fields.Ok(), c.refusal) << c.address << " " << c.port << " " << c.deviceId;
        EXPECT_EQ(fields.GetSettings(), kept) << "a refused OK keeps every setting";
    }
    CSecsConfigFields edge;
    edge.address = "0.0.0.0";
    edge.port = "1";
    edge.deviceId = "0";
    EXPECT_EQ(edge.Ok(), "");
    edge.address = "255.255.255.255";
    edge.port = "65535";
    edge.deviceId = "32767";
    EXPECT_EQ(edge.Ok(), "");
    EXPECT_EQ(edge.GetSettings().tcpAddress, "255.255.255.255");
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
