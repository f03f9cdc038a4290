#pragma once

#include "runtime/CMyStringT.h"
#include "runtime/LocalHeapBlock.h"

// Quenlet keeps item bytes on its own heap: they never leave the library
// as a block, only as copies.
using CMyString = CMyStringT<LocalHeapBlock>;
