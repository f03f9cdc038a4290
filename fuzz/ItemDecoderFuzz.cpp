// The item decoder and the message list text over arbitrary bodies, as a
// peer would send them. The first 21 bytes are the message record (missing
// bytes are zero), the rest is the body.
//
// An illegal body gives no text. A legal body's text is what Kest hands to
// the simulator: the encoder must take it back (one round may lose what the
// text does not carry, a NaN's payload for one, after which encoding is
// stable), the message list text
// carries it unchanged as its sixth element, and the SML converter reads it.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "common/CommonExports.h"
#include "common/wrapper/CommonWrapper.h"
#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "kest/CKestMsgHandle.h"
#include "kest/codec/ItemCodec.h"

namespace {

std::vector<unsigned char> Encode(const std::string& text)
{
    std::vector<unsigned char> bytes;
    FUZZ_CHECK(EncodeItemText(text, bytes) == 0, "the encoder takes every decoded text");
    return bytes;
}

std::string Decode(const std::vector<unsigned char>& bytes)
{
    std::string text;
    FUZZ_CHECK(!DecodeMessageBody(bytes.data(), bytes.size(), text), "encoded bytes are legal");
    return text;
}

void CheckRoundTrip(const std::string& text)
{
    const std::vector<unsigned char> once = Encode(text);
    const std::string again = Decode(once);
    FUZZ_CHECK(Encode(again) == once, "decoded text encodes to the same bytes again");
}

void CheckMessageList(const HSMS_MSG_HEAD& record, const std::string& text)
{
    const std::string list = CKestMsgHandle::MakeMessageList(record, text);
    std::vector<std::string> elements;
    FUZZ_CHECK(ListSplit(list, elements) == 0 && elements.size() == 6,
               "the message list text has six elements");
    FUZZ_CHECK(elements[0] == std::to_string(record.stream), "element 0 is the stream");
    FUZZ_CHECK(elements[1] == std::to_string(record.function), "element 1 is the function");
    FUZZ_CHECK(elements[2] == (record.wbit != 0 ? "1" : "0"), "element 2 is the W-bit");
    FUZZ_CHECK(elements[3] == std::to_string(static_cast<int32_t>(record.GetSystemBytes())),
               "element 3 is the system bytes");
    FUZZ_CHECK(elements[4] == BinaryToHexString(&record.header, 10), "element 4 is the header");
    FUZZ_CHECK(elements[5] == text, "element 5 is the item text unchanged");
}

void CheckSml(const std::string& text)
{
    char* display = nullptr;
    FUZZ_CHECK(common_switchSemiSML(text.c_str(), &display) == 0 && display != nullptr,
               "the SML converter reads received text");
    FUZZ_CHECK(text.empty() || display[0] == '<', "a decoded item has a display text");
    common_free(display);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HSMS_MSG_HEAD record;
    const size_t recordBytes = std::min(size, sizeof record);
    std::memcpy(&record, data, recordBytes);
    const unsigned char* body = data + recordBytes;
    const size_t bodyLength = size - recordBytes;

    std::string text;
    if (DecodeMessageBody(body, bodyLength, text)) {
        FUZZ_CHECK(text.empty(), "an illegal body gives no text");
        return 0;
    }
    FUZZ_CHECK(bodyLength != 0 || text.empty(), "the empty body gives the empty text");
    FUZZ_CHECK(text.find('\0') == std::string::npos, "the text holds no zero byte");
    CheckRoundTrip(text);
    CheckMessageList(record, text);
    CheckSml(text);
    return 0;
}
