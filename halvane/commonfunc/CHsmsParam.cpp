#include "halvane/commonfunc/CHsmsParam.h"

#include <algorithm>
#include <cstring>

#include "common/wrapper/DecimalText.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "runtime/vAutoLock.h"

namespace {

constexpr int64_t kLastSystemBytes = 4095;

struct TimeoutKey {
    const char* key;
    std::atomic<int> CHsmsParam::*member;
    int lowest;
    int highest;
};

constexpr TimeoutKey kTimeoutKeys[] = {
    {"T1", &CHsmsParam::m_nT1, 100, 10000},   {"T2", &CHsmsParam::m_nT2, 200, 25000},
    {"T3", &CHsmsParam::m_nT3, 1000, 120000}, {"T4", &CHsmsParam::m_nT4, 1000, 120000},
    {"T5", &CHsmsParam::m_nT5, 1000, 240000}, {"T6", &CHsmsParam::m_nT6, 1000, 240000},
    {"T7", &CHsmsParam::m_nT7, 1000, 240000}, {"T8", &CHsmsParam::m_nT8, 1000, 120000},
};

}  // namespace

int CHsmsParam::SetParam(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr)
        return HSMS_ERR_NULL_PARAM;
    const std::string_view name(key);
    if (name == "Port") {
        m_nPort = Atol32(value);
    } else if (name == "PassiveMode") {
        m_bPassiveMode = std::strcmp(value, "0") != 0;
    } else if (name == "TcpAddress") {
        m_strTcpAddress = value;
    } else if (name == "DeviceID") {
        m_nDeviceID = Atol32(value);
    } else {
        for (const TimeoutKey& timeout : kTimeoutKeys) {
            if (name == timeout.key) {
                this->*timeout.member = std::clamp(Atol32(value), timeout.lowest, timeout.highest);
                break;
            }
        }
    }
    return 0;
}

int CHsmsParam::NextSystemBytes()
{
    vAutoLock guard(&m_systemBytesLock);
    for (int64_t tried = 0; tried < kLastSystemBytes; ++tried) {
        const int candidate = AdvanceSystemBytes();
        if (!m_isPending || !m_isPending(static_cast<uint32_t>(candidate)))
            return candidate;
    }
    return AdvanceSystemBytes();
}

void CHsmsParam::SetPendingCheck(PendingCheck isPending)
{
    vAutoLock guard(&m_systemBytesLock);
    m_isPending = std::move(isPending);
}

int CHsmsParam::AdvanceSystemBytes()
{
    if (m_nSystemBytes > kLastSystemBytes) {
        m_nSystemBytes = 2;
        return 1;
    }
    return static_cast<int>(m_nSystemBytes++);
}
