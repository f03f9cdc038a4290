// QL_GetInfo: the library's notice about its origin and terms of use, in the
// GBK code page (Chinese Windows programs read it as it stands). It reads:
// "Quenlet SECS/HSMS 通讯接口库，基于Halvane引擎。仅供设备联机开发与测试，使用即表示同意许可条款。"

#include <cstring>

#include "platform/Export.h"
#include "quenlet/quenlet.h"

namespace {

constexpr char kInfoText[] =
    "Quenlet SECS/HSMS "
    "\xcd\xa8\xd1\xb6\xbd\xd3\xbf\xda\xbf\xe2\xa3\xac\xbb\xf9\xd3\xda"
    "Halvane"
    "\xd2\xfd\xc7\xe6\xa1\xa3\xbd\xf6\xb9\xa9\xc9\xe8\xb1\xb8\xc1\xaa\xbb\xfa"
    "\xbf\xaa\xb7\xa2\xd3\xeb\xb2\xe2\xca\xd4\xa3\xac\xca\xb9\xd3\xc3\xbc\xb4"
    "\xb1\xed\xca\xbe\xcd\xac\xd2\xe2\xd0\xed\xbf\xc9\xcc\xf5\xbf\xee\xa1\xa3";
constexpr int kInfoLength = sizeof(kInfoText) - 1;
static_assert(kInfoLength == 95);

}  // namespace

SECS_EXPORT char* QL_GetInfo(char* buf, int len)
{
    if (buf == nullptr || len <= 0)
        return buf;
    std::memcpy(buf, kInfoText, static_cast<size_t>(len < kInfoLength ? len : kInfoLength));
    return buf;
}
