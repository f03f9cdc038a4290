#pragma once

#include <string>

// Stream and function read from sxfy text such as "S1F13". Both are 0 unless
// the text holds an upper-case 'F'; the stream is read from the second
// character up to that 'F' (the first character is skipped whatever it is),
// the function from the text after it. Each number is read as strtol reads
// base 10 with a 32-bit long: saturated, never wrapped. Never fails.
void SxFyToNumbers(std::string sxfy, int* pStream, int* pFuntion);

// The canonical sxfy text: "S", stream, "F", function, in plain decimal.
std::string NumbersToSxFy(int stream, int function);
