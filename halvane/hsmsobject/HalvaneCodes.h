#pragma once

// Result codes of the engine's operations (0 is success; the transport's
// own codes pass through unchanged).
enum HalvaneCode : int {
    HSMS_ERR_ALREADY_STARTED = 39001,
    HSMS_ERR_SOCKET_INIT = 39003,
    HSMS_ERR_BAD_PORT = 39010,
    HSMS_ERR_NO_COMM = 39013,
    HSMS_ERR_NULL_PARAM = 39015,
    HSMS_ERR_NO_MEMORY = 39016,
    HSMS_ERR_T3_TIMEOUT = 39020,
    HSMS_ERR_NO_REPLY = 39022,
};
