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
    // A synchronous send from inside a state the transport reports
    // ("state_Connect", "state_Listen", "state_Disconnect"): on its receive
    // thread such a send could never read its reply. Nothing was sent.
    HSMS_ERR_SYNC_ON_RECEIVE_THREAD = 39023,
    // The body is larger than one message can carry (kMaxHsmsBodyLength).
    HSMS_ERR_BODY_TOO_LARGE = 39024,
    // The connection ended before the reply came; no later connection can
    // answer the transaction.
    HSMS_ERR_CONNECTION_ENDED = 39025,
};

// Largest body of one message: what a receiver takes in (a frame of
// 64 MiB + 10 bytes).
constexpr int kMaxHsmsBodyLength = 64 * 1024 * 1024;
