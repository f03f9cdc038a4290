#pragma once

// Today's item codec, kept as the reference that the differential fuzz
// target holds the codec against: the encoder, the decoder and the number
// reading they use, as they were. Test code only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

int EncodeItemText(const char* itemText, std::vector<unsigned char>& body);
int EncodeItemText(const std::string& itemText, std::vector<unsigned char>& body);
unsigned char ParseBinaryValue(std::string_view value, int& error);
unsigned char HexPairToByte(char high, char low);
std::string_view TrimSpaces(std::string_view text);

[[nodiscard]] bool DecodeMessageBody(const unsigned char* body, std::size_t length,
                                     std::string& text);
std::size_t DecodeItemBinary(const unsigned char* data, std::size_t length, std::string& text,
                             bool& illegal);

int32_t ReadInt32(const char* text);
int64_t ReadInt64(const char* text);
uint32_t ReadUnsigned32(const char* text);
uint64_t ReadUnsigned64(const char* text);
double ReadDouble(const char* text);

}  // namespace reference
