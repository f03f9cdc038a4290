#pragma once

// The item encoder and decoder as they were before the codec read and wrote
// items in one pass, kept as the reference that the differential fuzz
// target holds the codec against. They read and write numbers with the
// codec's own NumberText (through its C-string readers, which the fast
// encoder no longer uses) and quote list text with the reference list text.
// Test code only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

int EncodeItemText(const char* itemText, std::vector<unsigned char>& body);
int EncodeItemText(const std::string& itemText, std::vector<unsigned char>& body);

[[nodiscard]] bool DecodeMessageBody(const unsigned char* body, std::size_t length,
                                     std::string& text);
std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal);

}  // namespace reference
