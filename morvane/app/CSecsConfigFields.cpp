#include "morvane/app/CSecsConfigFields.h"

#include "morvane/app/EditNumberText.h"

#include <string_view>

namespace {

// The timers in the order of their edits.
std::array<int32_t*, 8> Timers(SECS_CONFIG_DATA& config)
{
    return {&config.t1, &config.t2, &config.t3, &config.t4,
            &config.t5, &config.t6, &config.t7, &config.t8};
}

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
    const auto values = Timers(m_config);
    for (size_t i = 0; i < timers.size(); ++i)
        timers[i] = IntToEditText(*values[i]);
    mode = m_config.passiveMode ? kModePassive : kModeActive;
}

std::string CSecsConfigFields::Ok()
{
    if (!IsDottedDecimal(address))
        return "IP“" + address + "”不是 IPv4 地址：请输入点分十进制的四个 0 到 255 的数，如 127.0.0.1";
    const int32_t portNumber = EditTextToInt(port);
    if (portNumber < 1 || portNumber > 65535)
        return "Port“" + port + "”超出范围：Port 取 1 到 65535";
    const int32_t deviceNumber = EditTextToInt(deviceId);
    if (deviceNumber < 0 || deviceNumber > 32767)
        return "Device ID“" + deviceId + "”超出范围：Device ID 取 0 到 32767";
    m_config.port = portNumber;
    m_config.tcpAddress = address;
    m_config.deviceId = deviceNumber;
    const auto values = Timers(m_config);
    for (size_t i = 0; i < timers.size(); ++i)
        *values[i] = EditTextToInt(timers[i]);
    m_config.passiveMode = mode == kModePassive;
    return {};
}
