#pragma once

#include <string>

// Why a file could not be read or written, in words for a message box.
// They look at the file and its folder as they are now; any thread.
std::string ReadProblemText(const std::string& path);
std::string WriteProblemText(const std::string& path);
