#pragma once

#include "runtime/CMyStringT.h"
#include "runtime/CommonBlock.h"

// The byte buffer of Halvane and Kest, built on Common blocks.
using CMyString = CMyStringT<CommonBlock>;
