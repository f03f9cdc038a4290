/*
 * Moves the communication settings between a SECS_CONFIG_DATA and the dialog's texts. SetSettings
 * writes the kept settings out as edit texts. Ok reads them all back into a copy, which replaces
 * the kept settings only when every field passes. The timers are handled by index through a table
 * of member pointers that lines up with the engine's kTimerRanges, and compile-time checks keep
 * the two in step.
 */
#include "morvane/app/CSecsConfigFields.h"

#include <cstdint>
#include <string_view>
#include <tuple>

#include "halvane/TimerRanges.h"
#include "morvane/app/EditNumberText.h"
#include "morvane/app/NumberField.h"

namespace {

// The timers in the order of their edits, T1 first.
constexpr std::array<int32_t SECS_CONFIG_DATA::*, 8> kTimerFields = {
    &SECS_CONFIG_DATA::t1, &SECS_CONFIG_DATA::t2, &SECS_CONFIG_DATA::t3, &SECS_CONFIG_DATA::t4,
    &SECS_CONFIG_DATA::t5, &SECS_CONFIG_DATA::t6, &SECS_CONFIG_DATA::t7, &SECS_CONFIG_DATA::t8,
};

// The engine's ranges, the settings' timers and the dialog's edits go
// together one by one, T1 first, and a new simulator's settings lie within
// the ranges: a timer added or moved on one side alone does not build.
constexpr bool KeysRunFromT1()
{
    for (size_t i = 0; i < kTimerRanges.size(); ++i) {
        const std::string_view key = kTimerRanges[i].key;
        // Each key must be exactly "T" followed by the digit of its index plus one, e.g. index 2
        // needs "T3". This single-digit scheme works because the size checks hold the count at
        // eight.
        if (key.size() != 2 || key[0] != 'T' || key[1] != static_cast<char>('1' + i))
            return false;
    }
    return true;
}

constexpr bool DefaultsLieInTheRanges()
{
    // Runs inside a static_assert, so the default settings must be computable at compile time.
    const SECS_CONFIG_DATA defaults;
    for (size_t i = 0; i < kTimerRanges.size(); ++i) {
        const int32_t value = defaults.*kTimerFields[i];
        if (value < kTimerRanges[i].lowest || value > kTimerRanges[i].highest)
            return false;
    }
    return true;
}

static_assert(kTimerFields.size() == kTimerRanges.size());
static_assert(std::tuple_size_v<decltype(CSecsConfigFields::timers)> == kTimerRanges.size());
static_assert(KeysRunFromT1());
static_assert(DefaultsLieInTheRanges());

// Four numbers of 0 to 255, one to three decimal digits each, between
// three dots, and nothing else.
bool IsDottedDecimal(std::string_view text)
{
    int parts = 0;
    while (parts < 4) {
        size_t digits = 0;
        int value = 0;
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
            value = value * 10 + (text[digits++] - '0');
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        text.remove_prefix(digits);
        if (++parts < 4) {
            if (text.empty() || text.front() != '.')
                return false;
            text.remove_prefix(1);
        }
    }
    // Anything after the fourth number, such as a blank or ":80", is refused.
    return text.empty();
}

}  // namespace

CSecsConfigFields::CSecsConfigFields()
{
    SetSettings(m_config);
}

void CSecsConfigFields::SetSettings(const SECS_CONFIG_DATA& config)
{
    m_config = config;
    port = IntToEditText(m_config.port);
    address = m_config.tcpAddress;
    deviceId = IntToEditText(m_config.deviceId);
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i] = IntToEditText(m_config.*kTimerFields[i]);
    // Only passive mode shows the passive button; everything else shows active.
    mode = m_config.passiveMode ? kModePassive : kModeActive;
}

std::string CSecsConfigFields::Ok()
{
    if (!IsDottedDecimal(address))
        return "IP“" + address + "”不是 IPv4 地址：请输入点分十进制的四个 0 到 255 的数，如 127.0.0.1";
    // Fields are read into a copy, so a refusal midway leaves m_config untouched, even for fields
    // already read.
    SECS_CONFIG_DATA read = m_config;
    if (std::string refusal = ReadNumberField({"Port", 1, 65535, ""}, port, &read.port);
        !refusal.empty())
        return refusal;
    if (std::string refusal =
            ReadNumberField({"Device ID", 0, 32767, ""}, deviceId, &read.deviceId);
        !refusal.empty())
        return refusal;
    for (size_t i = 0; i < timers.size(); ++i) {
        const TimerRange& range = kTimerRanges[i];
        // Each timer's name and bounds come from the engine's table, and " 毫秒" is the suffix the
        // refusal text puts after its numbers.
        const NumberField field{range.key, range.lowest, range.highest, " 毫秒"};
        if (std::string refusal = ReadNumberField(field, timers[i], &(read.*kTimerFields[i]));
            !refusal.empty())
            return refusal;
    }
    read.tcpAddress = address;
    // Any mode index other than kModePassive is stored as active.
    read.passiveMode = mode == kModePassive;
    m_config = read;
    return {};
}
