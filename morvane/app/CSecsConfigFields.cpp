#include "morvane/app/CSecsConfigFields.h"

#include "morvane/app/EditNumberText.h"

namespace {

// The timers in the order of their edits.
std::array<int32_t*, 8> Timers(SECS_CONFIG_DATA& config)
{
    return {&config.t1, &config.t2, &config.t3, &config.t4,
            &config.t5, &config.t6, &config.t7, &config.t8};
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

void CSecsConfigFields::Ok()
{
    m_config.port = EditTextToInt(port);
    m_config.tcpAddress = address;
    m_config.deviceId = EditTextToInt(deviceId);
    const auto values = Timers(m_config);
    for (size_t i = 0; i < timers.size(); ++i)
        *values[i] = EditTextToInt(timers[i]);
    m_config.passiveMode = mode == kModePassive;
}
