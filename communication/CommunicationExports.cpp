/*
 * Implements the three exported entry points. One creates the transport object, one answers the
 * version query through a size handshake, and one reports that there is no command information.
 */
#include "communication/CommunicationExports.h"

#include <cstring>

#include "communication/CCommunication.h"
#include "platform/Export.h"

namespace {

constexpr uint32_t kVerInfoSize = sizeof(COMM_VER_INFO);
constexpr int kNullOut = 2;
constexpr int kRecordTooSmall = 8;
constexpr int kNoCommandInfo = 9;

}  // namespace

SECS_EXPORT int DllCreateInterface(void** out, int /*reserved*/)
{
    if (out == nullptr)
        return kNullOut;
    *out = nullptr;
    *out = static_cast<CCommunicationExport*>(new CCommunication());
    return 0;
}

SECS_EXPORT int DllGetVerInfo(COMM_VER_INFO* info)
{
    if (info == nullptr)
        return kRecordTooSmall;
    // Size 0 is a query: the caller learns the record size, 512, and calls again with it.
    if (info->size == 0) {
        info->size = kVerInfoSize;
        return 0;
    }
    if (info->size < kVerInfoSize)
        return kRecordTooSmall;
    // The whole record is zeroed before the values go in, so every reserved byte reads as 0.
    std::memset(info, 0, sizeof *info);
    info->size = kVerInfoSize;
    info->values[0] = 1;
    info->values[1] = 1;
    info->values[2] = 0;
    info->values[3] = 0;
    info->values[4] = 1;
    return 0;
}

SECS_EXPORT int DllGetCmdInfo(void* /*first*/, void* /*second*/)
{
    return kNoCommandInfo;
}
