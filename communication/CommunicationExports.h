#pragma once

#include <cstdint>

// The exports of libCommunication.so, looked up by name at run time. Only
// their types live here: a library that includes this header may have an
// export of the same name itself.
//
// "DllCreateInterface" (void** out, int reserved): 2 when out is null;
//     otherwise *out = a new transport object (CCommunicationExport*), 0.
// "DllGetVerInfo" (COMM_VER_INFO* info): size 0 -> writes 512, returns 0;
//     size below 512 -> 8; otherwise fills the record and returns 0.
// "DllGetCmdInfo" (void*, void*): always 9.
inline constexpr const char* COMM_EXPORT_CREATE_INTERFACE = "DllCreateInterface";
inline constexpr const char* COMM_EXPORT_GET_VER_INFO = "DllGetVerInfo";
inline constexpr const char* COMM_EXPORT_GET_CMD_INFO = "DllGetCmdInfo";

// The version record of "DllGetVerInfo": 512 bytes, size first.
struct COMM_VER_INFO {
    uint32_t size;
    int32_t values[5];
    uint8_t reserved[488];
};
static_assert(sizeof(COMM_VER_INFO) == 512, "COMM_VER_INFO is a 512-byte record");

extern "C" {
typedef int (*CommCreateInterfaceFn)(void** out, int reserved);
typedef int (*CommGetVerInfoFn)(COMM_VER_INFO* info);
typedef int (*CommGetCmdInfoFn)(void* first, void* second);
}
