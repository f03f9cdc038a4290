#pragma once

#include <cstddef>
#include <cstdint>

#include "halvane/commonfunc/HSMS_HEADER.h"

// The 21-byte message record that crosses the engine's interface. Kest and
// Quenlet build the same record, so everything here is inline. Its two
// 32-bit fields are little-endian and handled byte by byte; `stream`,
// `function` and `header` are read and written directly.
#pragma pack(push, 1)
struct HSMS_MSG_HEAD {
    uint8_t stream = 0;
    uint8_t function = 0;
    uint8_t wbit = 0;
    uint8_t deviceId[4] = {};
    uint8_t systemBytes[4] = {};
    HSMS_HEADER header;

    void Clear() { *this = HSMS_MSG_HEAD{}; }

    void SetWbit(bool value) { wbit = value ? 1 : 0; }
    bool GetWbit() const { return wbit != 0; }

    void SetDeviceId(int value) { StoreLittleEndian(deviceId, value); }
    uint32_t GetDeviceId() const { return LoadLittleEndian(deviceId); }

    void SetSystemBytes(int value) { StoreLittleEndian(systemBytes, value); }
    uint32_t GetSystemBytes() const { return LoadLittleEndian(systemBytes); }

private:
    static void StoreLittleEndian(uint8_t* out, int value)
    {
        const auto bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    static uint32_t LoadLittleEndian(const uint8_t* in)
    {
        uint32_t bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | in[i];
        return bits;
    }
};
#pragma pack(pop)

static_assert(sizeof(HSMS_MSG_HEAD) == 21);
static_assert(alignof(HSMS_MSG_HEAD) == 1);
static_assert(offsetof(HSMS_MSG_HEAD, stream) == 0);
static_assert(offsetof(HSMS_MSG_HEAD, function) == 1);
static_assert(offsetof(HSMS_MSG_HEAD, wbit) == 2);
static_assert(offsetof(HSMS_MSG_HEAD, deviceId) == 3);
static_assert(offsetof(HSMS_MSG_HEAD, systemBytes) == 7);
static_assert(offsetof(HSMS_MSG_HEAD, header) == 11);
