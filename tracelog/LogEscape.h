#pragma once

#include <cstddef>
#include <string>

// Appends bytes so that a record stays one readable line: printable ASCII
// and well-formed UTF-8 as they are, the backslash as \\, every other byte
// (controls, tab, line ends, stray or malformed UTF-8) as \xHH.
void AppendEscaped(std::string& out, const unsigned char* data, size_t length);
