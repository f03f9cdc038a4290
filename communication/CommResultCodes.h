#pragma once

// Result codes of the Communication library. 0 is success; every other code
// is one of these, widened to 64 bits by the transport interface.
enum : int {
    COMM_OK = 0,
    COMM_ERR_SOCKET = 27004,            // the listening socket cannot be created
    COMM_ERR_BIND = 27005,              // bind failed (not for an address in use)
    COMM_ERR_LISTEN = 27006,            // listen failed
    COMM_ERR_WSASTARTUP = 27007,        // the socket library cannot be started
    COMM_ERR_NO_SOCKET_OBJECT = 27008,  // the endpoint or one of its threads cannot be created
    COMM_ERR_ALREADY_STARTED = 27010,   // Start while an endpoint exists
    COMM_ERR_SESSION_BUSY = 27011,      // a session still runs (never leaves the library)
    COMM_ERR_SEND = 27012,              // not sent whole, no session, or not started
    COMM_ERR_CALLBACK_NAME = 27013,     // RegisterCallback with a null or empty name
    COMM_ERR_ADDRESS_IN_USE = 27020,    // the listening port is in use
};
