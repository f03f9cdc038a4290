/*
 * Stores settings by key: the port and device ID are read as saturated decimals, and timers are
 * clamped to kTimerRanges. It also hands out system bytes from 1 to 4095 in turn under
 * m_systemBytesLock, skipping values the pending check reports.
 */
#include "halvane/commonfunc/CHsmsParam.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/wrapper/DecimalText.h"
#include "halvane/TimerRanges.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "runtime/vAutoLock.h"

namespace {

// The highest system bytes value, and also the number of candidates NextSystemBytes tries.
constexpr int64_t kLastSystemBytes = 4095;

// The timers in the order of kTimerRanges.
constexpr std::atomic<int> CHsmsParam::*kTimers[] = {
    &CHsmsParam::m_nT1, &CHsmsParam::m_nT2, &CHsmsParam::m_nT3, &CHsmsParam::m_nT4,
    &CHsmsParam::m_nT5, &CHsmsParam::m_nT6, &CHsmsParam::m_nT7, &CHsmsParam::m_nT8,
};
// Keeps index i of kTimers matching kTimerRanges[i].
static_assert(std::size(kTimers) == kTimerRanges.size());

}  // namespace

int CHsmsParam::SetParam(const char* key, const char* value)
{
    if (key == nullptr || value == nullptr)
        return HSMS_ERR_NULL_PARAM;
    const std::string_view name(key);
    if (name == "Port") {
        m_nPort = Atol32(value);
    } else if (name == "PassiveMode") {
        // Only the exact text "0" turns passive mode off; "00" or "" turns it on.
        m_bPassiveMode = std::strcmp(value, "0") != 0;
    } else if (name == "TcpAddress") {
        m_strTcpAddress = value;
    } else if (name == "DeviceID") {
        m_nDeviceID = Atol32(value);
    } else {
        for (size_t i = 0; i < kTimerRanges.size(); ++i) {
            const TimerRange& range = kTimerRanges[i];
            if (name == range.key) {
                // With T1, "50" becomes 100, and "abc" reads as 0 and becomes 100 as well.
                this->*kTimers[i] = std::clamp(Atol32(value), range.lowest, range.highest);
                break;
            }
        }
    }
    // Unknown keys also give 0.
    return 0;
}

int CHsmsParam::NextSystemBytes()
{
    vAutoLock guard(&m_systemBytesLock);
    // 4095 tries offer every value once; if all of them are pending, one more step hands out the
    // next value anyway.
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
    // After 4095 has been handed out the counter holds 4096, so the next call returns 1 and sets
    // the counter to 2; 0 never comes out.
    if (m_nSystemBytes > kLastSystemBytes) {
        m_nSystemBytes = 2;
        return 1;
    }
    return static_cast<int>(m_nSystemBytes++);
}
