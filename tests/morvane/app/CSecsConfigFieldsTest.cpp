/*
 * Checks the fields of the communication settings dialog. SetSettings shows a SECS_CONFIG_DATA as
 * texts for the address, port, device id and eight timers, plus a mode. Ok checks those texts and
 * returns an empty string or one refusal, and GetSettings returns the kept settings. Only an
 * accepted Ok replaces the kept copy, so a refused Ok, or none at all, leaves it. Ok checks the
 * address, then the port, then the device id, then T1 to T8 in order, and reports the first
 * failure.
 */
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
    // The eight timer texts are T1 to T8 in that order, matching how the refusal cases below index
    // them.
    const std::array<std::string, 8> timers{"10000", "25000", "45000", "10000",
                                            "10000", "5000",  "10000", "5000"};
    EXPECT_EQ(fields.timers, timers);
    EXPECT_EQ(fields.mode, CSecsConfigFields::kModePassive);
    // The fields start from a default SECS_CONFIG_DATA, so GetSettings returns it unchanged.
    EXPECT_EQ(fields.GetSettings(), SECS_CONFIG_DATA{});
}

TEST(CSecsConfigFields, SettingsGoToTheFieldsAndComeBackWhole)
{
    // The active side, and each timer at an end of its range.
    const SECS_CONFIG_DATA config{6000,   false,  "10.0.0.7", 32767,  100,   25000,
                                  1000,   120000, 240000,     1000,   240000, 120000};

    // These settings put each timer at an end of its range: T1 100, T2 25000, T3 1000, T4 120000,
    // T5 240000, T6 1000, T7 240000 and T8 120000. They also set passiveMode to false.
    CSecsConfigFields fields;
    fields.SetSettings(config);
    EXPECT_EQ(fields.port, "6000");
    EXPECT_EQ(fields.address, "10.0.0.7");
    EXPECT_EQ(fields.deviceId, "32767");
    const std::array<std::string, 8> timers{"100",  "25000",  "1000", "120000",
                                            "240000", "1000", "240000", "120000"};
    EXPECT_EQ(fields.timers, timers);
    // passiveMode false is shown as the active mode.
    EXPECT_EQ(fields.mode, CSecsConfigFields::kModeActive);

    EXPECT_EQ(fields.Ok(), "");
    // An accepted Ok on unchanged texts gives back every setting, so the texts carry each value
    // exactly.
    EXPECT_EQ(fields.GetSettings(), config);
}

TEST(CSecsConfigFields, OkReadsASignAndDigitsOnly)
{
    struct Case
    {
        std::string port;
        int32_t expected;
    };
    const Case cases[] = {
        {"65535", 65535}, {"1", 1}, {"+80", 80}, {"08080", 8080},
    };
    for (const Case& c : cases) {
        CSecsConfigFields fields;
        // A leading plus and leading zeros are accepted and read as decimal. "08080" gives 8080,
        // not an octal value, and "+01000" for T8 gives 1000.
        fields.port = c.port;
        fields.address = "10.0.0.255";
        fields.timers[7] = "+01000";
        fields.deviceId = "32767";
        fields.mode = CSecsConfigFields::kModeActive;
        EXPECT_EQ(fields.Ok(), "") << c.port;
        const SECS_CONFIG_DATA config = fields.GetSettings();
        EXPECT_EQ(config.port, c.expected) << c.port;
        EXPECT_EQ(config.tcpAddress, "10.0.0.255");
        EXPECT_EQ(config.t8, 1000);
        EXPECT_EQ(config.deviceId, 32767);
        EXPECT_FALSE(config.passiveMode);
        // Fields not edited keep the texts that construction put there.
        EXPECT_EQ(config.t1, 10000);  // untouched fields keep the shown value
    }
}

// Every timer is refused outside the range the engine clamps it to, and a
// text the engine would read as another number is refused in every field.
TEST(CSecsConfigFields, OkRefusesATimerOrNumberTheEngineWouldChange)
{
    struct Case
    {
        size_t field;  // 0 port, 1 device id, 2 + n timer Tn+1
        std::string text;
        std::string refusal;
    };
    // Texts with blanks, trailing letters, a hex prefix, a decimal point or no digits are refused
    // as not integers. Numbers beyond 32 or 64 bits, such as "-99999999999999999999", are refused
    // as out of range rather than wrapped into it.
    const Case cases[] = {
        {0, " 57102x", "Port“ 57102x”不是整数：Port 取 1 到 65535"},
        {0, "57102 ", "Port“57102 ”不是整数：Port 取 1 到 65535"},
        {0, " 57102", "Port“ 57102”不是整数：Port 取 1 到 65535"},
        {0, "12ab", "Port“12ab”不是整数：Port 取 1 到 65535"},
        {0, "", "Port“”不是整数：Port 取 1 到 65535"},
        {0, "+", "Port“+”不是整数：Port 取 1 到 65535"},
        {0, "0x10", "Port“0x10”不是整数：Port 取 1 到 65535"},
        {1, " 32767x", "Device ID“ 32767x”不是整数：Device ID 取 0 到 32767"},
        {1, "1.0", "Device ID“1.0”不是整数：Device ID 取 0 到 32767"},
        {2, "99", "T1“99”超出范围：T1 取 100 到 10000 毫秒"},
        {2, "10001", "T1“10001”超出范围：T1 取 100 到 10000 毫秒"},
        {3, "199", "T2“199”超出范围：T2 取 200 到 25000 毫秒"},
        {3, "45000", "T2“45000”超出范围：T2 取 200 到 25000 毫秒"},
        {4, "500", "T3“500”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "0", "T3“0”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "-5", "T3“-5”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "120001", "T3“120001”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "99999999999", "T3“99999999999”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "-99999999999999999999", "T3“-99999999999999999999”超出范围：T3 取 1000 到 120000 毫秒"},
        {4, "45000 ", "T3“45000 ”不是整数：T3 取 1000 到 120000 毫秒"},
        {5, "999", "T4“999”超出范围：T4 取 1000 到 120000 毫秒"},
        {5, "120001", "T4“120001”超出范围：T4 取 1000 到 120000 毫秒"},
        {6, "240001", "T5“240001”超出范围：T5 取 1000 到 240000 毫秒"},
        {7, "999", "T6“999”超出范围：T6 取 1000 到 240000 毫秒"},
        {8, "240001", "T7“240001”超出范围：T7 取 1000 到 240000 毫秒"},
        {9, "abc", "T8“abc”不是整数：T8 取 1000 到 120000 毫秒"},
        {9, "120001", "T8“120001”超出范围：T8 取 1000 到 120000 毫秒"},
    };
    const SECS_CONFIG_DATA kept;
    for (const Case& c : cases) {
        CSecsConfigFields fields;
        // Each case starts from default settings and spoils one field, so the refusal names that
        // field alone.
        fields.SetSettings(kept);
        std::string* field = c.field == 0   ? &fields.port
                             : c.field == 1 ? &fields.deviceId
                                            : &fields.timers[c.field - 2];
        *field = c.text;
        fields.mode = CSecsConfigFields::kModeActive;
        EXPECT_EQ(fields.Ok(), c.refusal) << c.field << " " << c.text;
        EXPECT_EQ(fields.GetSettings(), kept) << "a refused OK keeps every setting";
    }
    // The timers are checked after the port and the device id, in order.
    CSecsConfigFields order;
    // timers[7] is T8 and timers[2] is T3. Both are "0", and T3 is named because the timers are
    // checked from T1 upward.
    order.timers[7] = "0";
    order.timers[2] = "0";
    EXPECT_EQ(order.Ok(), "T3“0”超出范围：T3 取 1000 到 120000 毫秒");
    // A bad device id now comes first, since it is checked before any timer.
    order.deviceId = "-1";
    EXPECT_EQ(order.Ok(), "Device ID“-1”超出范围：Device ID 取 0 到 32767");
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
    // Every address refusal ends with this text, after the address as typed.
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
        {"127.0.0.1", "abc", "0", "Port“abc”不是整数：Port 取 1 到 65535"},
        {"127.0.0.1", "99999999999", "0", "Port“99999999999”超出范围：Port 取 1 到 65535"},
        {"127.0.0.1", "5555", "70000", "Device ID“70000”超出范围：Device ID 取 0 到 32767"},
        {"127.0.0.1", "5555", "32768", "Device ID“32768”超出范围：Device ID 取 0 到 32767"},
        {"127.0.0.1", "5555", "-1", "Device ID“-1”超出范围：Device ID 取 0 到 32767"},
        // The address is checked first, then the port, then the device id.
        {"x", "0", "-1", "IP“x" + badAddress},
        {"1.1.1.1", "0", "-1", "Port“0”超出范围：Port 取 1 到 65535"},
    };
    // The kept settings differ from the defaults, so a refused Ok that changed any of them would
    // show.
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
        // "1" is below T1's range of 100 to 10000, yet every case expects a refusal of the
        // address, port or device id. That shows those three are checked before the timers.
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
    // Texts edited without an Ok leave the kept port at 7000.
    fields.port = "1";
    fields.mode = CSecsConfigFields::kModeActive;
    EXPECT_EQ(fields.GetSettings(), config);  // no Ok: the caller reads the kept copy
}
