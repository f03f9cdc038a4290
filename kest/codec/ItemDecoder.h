#pragma once

// SECS-II bytes to received item text.
//
// Received item text is one item as text: a token of type, colon, count and
// one blank, then the values:
//   L:n    each child's text as one list element ('L:2 {U1:2 5 6 } {A:0 {}}')
//   B:n    0xHH per byte, one blank between, none after the last ('B:0 ')
//   TF:n   " 1" or " 0" per byte ('TF:2  1 0')
//   A:n    the bytes as one list element; a value holding a zero byte is
//          written with backslash escapes, each zero byte as \000, so the
//          text holds no zero byte (read as a C string, such an element
//          ends at its first zero byte)
//   J:n    a JIS-8 item, as A
//   I1 I2 I4 I8 U1 U2 U4 U8 :n   "%d " per value; U4 and U8 values are
//                                read as signed ('U4:1 -1 ')
//   F4 F8 :n                     "%f " per value, in the "C" locale
// n counts children, bytes, or whole values (the bytes of an incomplete last
// value are skipped). 2-byte character (0x48) items are stepped over whole
// and give the empty text.
//
// A body is illegal when an item begins with fewer than 2 bytes left, has no
// length bytes, runs past the end (a list needs at least one byte per
// child), has a format code SEMI E5 does not define, or stands deeper than
// ITEM_MAX_DEPTH. Bytes after the first item are ignored. The decoder keeps
// its own stack, so no body can exhaust the thread's stack.
//
// Stateless; any thread. Out of memory throws std::bad_alloc.

#include <cstddef>
#include <string>

// Decodes the first item of the body into `text`. Returns true when the body
// is ILLEGAL (text is then empty). A null body or a length of 0 is legal and
// gives the empty text.
[[nodiscard]] bool DecodeMessageBody(const unsigned char* body, std::size_t length,
                                     std::string& text);

// Decodes one item at data, of which `length` bytes exist, into `text`;
// returns the bytes it consumed. `illegal` tells whether it was legal; the
// count and text are of no use when it was not.
std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal);
