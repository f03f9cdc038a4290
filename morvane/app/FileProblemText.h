#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "morvane/library/SmlLoadReport.h"

// Why a file could not be read or written, in words for a message box.
// They look at the file and its folder as they are now; any thread.
std::string ReadProblemText(const std::string& path);
std::string WriteProblemText(const std::string& path);

// The blocks of a library file that a load dropped, in words for a message
// box: how many, then the line each began on and why, at most
// kNamedDroppedBlocks of them and then how many more; "" when none. Any
// thread.
std::string DroppedBlocksText(const std::vector<DroppedBlock>& dropped);
inline constexpr size_t kNamedDroppedBlocks = 20;  // a box of many more would not fit the screen
