// The item encoder over arbitrary item list text. A refused text gives one
// of the encoder's codes and leaves the body as it was; an accepted one
// appends a legal body whose decoded text encodes to the same bytes (floats
// after one round, since the text keeps six decimals).

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "kest/codec/ItemCodec.h"

namespace {

bool IsEncoderCode(int code)
{
    switch (code) {
    case 2001:
    case 2002:
    case 2003:
    case 2004:
    case KEST_ERR_BAD_TYPE:
    case KEST_ERR_BAD_HEX:
    case KEST_ERR_BAD_DECIMAL:
    case KEST_ERR_BUFFER_FULL:
    case KEST_ERR_ITEM_TOO_LONG:
    case KEST_ERR_TOO_DEEP:
        return true;
    default:
        return false;
    }
}

std::string Decode(const std::vector<unsigned char>& bytes)
{
    std::string text;
    FUZZ_CHECK(!DecodeMessageBody(bytes.data(), bytes.size(), text), "encoded bytes are legal");
    FUZZ_CHECK(bytes.empty() == text.empty(), "an item has a text, no item none");
    return text;
}

std::vector<unsigned char> Encode(const std::string& text)
{
    std::vector<unsigned char> bytes;
    FUZZ_CHECK(EncodeItemText(text, bytes) == 0, "the encoder takes every decoded text");
    return bytes;
}

bool MayHoldFloats(const std::string& text)
{
    return text.find("F4:") != std::string::npos || text.find("F8:") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The encoder appends: what stands in the body before must stay.
    const std::vector<unsigned char> before = {0xDE, 0xAD};
    std::vector<unsigned char> body = before;
    const int code = EncodeItemText(text.c_str(), body);
    if (code != 0) {
        FUZZ_CHECK(IsEncoderCode(code), "a refusal gives one of the encoder's codes");
        FUZZ_CHECK(body == before, "a refused text leaves the body as it was");
        return 0;
    }
    FUZZ_CHECK(std::equal(before.begin(), before.end(), body.begin()), "the body is appended to");
    const std::vector<unsigned char> bytes(body.begin() + 2, body.end());

    const std::string decoded = Decode(bytes);
    const std::vector<unsigned char> again = Encode(decoded);
    if (!MayHoldFloats(decoded))
        FUZZ_CHECK(again == bytes, "decoding and encoding again gives the same bytes");
    else
        FUZZ_CHECK(Encode(Decode(again)) == again, "after one round floats stay as they are");
    return 0;
}
