#pragma once

// Kest's own result codes. Everything else a Kest operation returns is
// passed up unchanged: the list errors 2001-2004 and the encoder's
// 30040-30062 (kest/codec/ItemCodes.h), the engine's 39001-39025 and the
// transport's 27004-27020.
enum KestCode : int {
    KEST_ERR_ILLEGAL_REPLY = 30025, // the reply to SendSync is no legal SECS-II body; S9F7 was sent
    KEST_ERR_NO_ENGINE = 30030,     // the object has no engine object (no Halvane library)
};
