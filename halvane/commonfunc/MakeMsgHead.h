#pragma once

#include "halvane/commonfunc/HSMS_HEADER.h"
#include "halvane/commonfunc/HSMS_MSG_HEAD.h"

// The record handed to the user for a received data message or for the
// reply of a synchronous send: the parsed header fields and the header
// itself as on the wire.
HSMS_MSG_HEAD MakeMsgHead(const HSMS_HEADER& header);
