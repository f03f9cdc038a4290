#pragma once

// How Communication reports to its user:
//   "whenever_Receive": param1 = the 10 header bytes, param2 = the body
//                       (never null, possibly empty), length = body length;
//   "whenever_State":   param1 = null, param2 = "state_Listen",
//                       "state_Connect" or "state_Disconnect", length = 0.
// The pointers are valid only during the call.
extern "C" typedef void (*CommEventProc)(const char* eventName, const void* param1,
                                         const void* param2, int length, void* user);

// Event and state names, as the transport raises them.
inline constexpr const char* COMM_EVENT_RECEIVE = "whenever_Receive";
inline constexpr const char* COMM_EVENT_STATE = "whenever_State";
inline constexpr const char* COMM_STATE_LISTEN = "state_Listen";
inline constexpr const char* COMM_STATE_CONNECT = "state_Connect";
inline constexpr const char* COMM_STATE_DISCONNECT = "state_Disconnect";
