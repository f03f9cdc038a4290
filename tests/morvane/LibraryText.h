#pragma once

#include <list>
#include <string>

#include "morvane/library/SxFy_DATA.h"

// A readable form of a library, so that a failed comparison shows where the
// two differ: one line per group, one indented line per message.
std::string DescribeLibrary(const std::list<SxFy_DATA>& library);

// A message with its five fields in a compact order for test tables.
SML_DATA Message(std::string sxfy, std::string name, std::string replyFlag = "no",
                 std::string autoFlag = "no", std::string smlText = "");
