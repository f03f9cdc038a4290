#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The start record the engine hands to the transport's Start; read only
// during that call.
#pragma pack(push, 1)
struct START_PARAM {
    uint8_t passiveMode;    // non-zero: listen; 0: connect to ipAddress
    uint8_t ipAddress[4];   // IPv4 octets in dotted order (active side only)
    uint8_t reserved[15];   // neither written nor read
    int32_t port;           // little-endian; only the low 16 bits are used
};
#pragma pack(pop)

static_assert(sizeof(START_PARAM) == 24, "START_PARAM is a 24-byte record");
static_assert(offsetof(START_PARAM, ipAddress) == 1 && offsetof(START_PARAM, port) == 20,
              "START_PARAM field offsets are fixed");
static_assert(std::endian::native == std::endian::little,
              "START_PARAM::port is stored little-endian");
