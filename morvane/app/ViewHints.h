#pragma once

// Update hints of the document's broadcast. "All views" hints are broadcast
// without a sender; "other views" hints carry the message tree as sender, so
// it does not receive them. Beside these, the main frame broadcasts its five
// main command ids (MorvaneIds.h) to all views.
inline constexpr long HINT_RELOAD_SXFY = 11205;  // all views; no pointer
inline constexpr long HINT_SHOW_SML = 11221;     // all views; const char* item list text
inline constexpr long HINT_ADD_SXFY = 11222;     // all views; const SML_DATA*
inline constexpr long HINT_RECV_MSG = 11230;     // other views; const RECV_MSG_DATA*
inline constexpr long HINT_SEND_MSG = 11231;     // other views; const LOG_MSG_DATA*
inline constexpr long HINT_COMM_STATE = 11232;   // other views; the state code in the pointer value
inline constexpr long HINT_LOG_TEXT = 11233;     // other views; const char* text
