#pragma once

#include <list>
#include <string>

#include "morvane/library/SML_DATA.h"

// One group of the message library: the messages of one stream and function,
// in the order they were added or read.
struct SxFy_DATA
{
    std::string sxfy;
    std::list<SML_DATA> smlList;

    bool operator==(const SxFy_DATA&) const = default;
};
