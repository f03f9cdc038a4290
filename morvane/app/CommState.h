#pragma once

// The program's own numbering of connection states (not Quenlet's).
inline constexpr int COMM_STATE_CONNECT = 1;     // "state_Connect"
inline constexpr int COMM_STATE_DISCONNECT = 2;  // "state_Disconnect"
inline constexpr int COMM_STATE_LISTEN = 3;      // "state_Listen"
inline constexpr int COMM_STATE_SELECT = 4;      // "state_Select"
