#pragma once

#include <string>

// The SML display text of item list text or of received item text, through
// Common's converter: *out receives it (the empty text for a body the
// converter does not read). Returns the converter's result, always 0.
// Any thread. The item text is not copied: it may hold megabytes.
int SwitchSemiSML(const std::string& itemText, std::string* out);

// The display text as a value.
std::string SmlDisplayText(const std::string& itemText);
// The same of a zero-terminated item text.
std::string SmlDisplayText(const char* itemText);
