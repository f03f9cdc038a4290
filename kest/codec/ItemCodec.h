#pragma once

// The SECS-II item codec of Kest, also built into Quenlet (static library
// kest_codec). Everything here is stateless and may run on any thread.
//
//   ItemCodes.h    format codes, ITEM_MAX_LENGTH, ITEM_MAX_DEPTH, error codes
//   ItemHeader.h   ItemHeaderSize, WriteItemHeader, ParseItemHeader
//   ItemEncoder.h  EncodeItemText: item list text -> bytes
//   ItemDecoder.h  DecodeMessageBody, DecodeItemBinary: bytes -> received
//                  item text
//   NumberText.h   locale-independent number reading and writing
//
// Decoding the bytes that EncodeItemText wrote and encoding the text again
// gives the same bytes (floats exactly when six decimals hold them).

#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemDecoder.h"
#include "kest/codec/ItemEncoder.h"
#include "kest/codec/ItemHeader.h"
#include "kest/codec/NumberText.h"
