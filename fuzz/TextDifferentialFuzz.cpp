// The list text, the SML converter and the item codec against the reference
// kept in reference/ (the implementation their fast paths replaced): for
// every input, valid or not, both must give the same bytes, texts, result
// codes and debugger output. Append and element lookup were not replaced:
// an append is held against the reference's join, and each element a lookup
// picks against the reference's split.
//
// The input is read as list text and item list text (split, quoting, join,
// append, combine, element lookup, in Common and in the wrapper layer; SML
// text; encoding) and as a body (decoding). What one side produces feeds the next: the bytes of an
// encoded text are decoded, and a decoded text is encoded and converted to
// SML text, so that well-formed bodies and received item texts reach every
// path too. The texts for join and append are the pieces of the input
// between its zero bytes.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzTarget.h"
#include "common/CommonExports.h"
#include "common/ListAppend.h"
#include "common/ListElementLookup.h"
#include "common/ListJoin.h"
#include "common/ListQuoting.h"
#include "common/ListSplitter.h"
#include "common/QuotedMeasure.h"
#include "common/SmlConverter.h"
#include "common/wrapper/CommonWrapper.h"
#include "kest/codec/ItemCodec.h"
#include "platform/DebugOutput.h"
#include "reference/ReferenceItemCodec.h"
#include "reference/ReferenceListText.h"
#include "reference/ReferenceSmlConverter.h"

namespace {

// What a run wrote to the debugger output. The fuzz target is one thread.
std::vector<std::string>& DebugTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

void CaptureDebugOutput()
{
    static const bool installed = [] {
        platform::SetDebugSink([](std::string_view text) { DebugTexts().emplace_back(text); });
        return true;
    }();
    (void)installed;
}

// Runs `run` and returns the debugger output it wrote.
template <typename Run>
std::vector<std::string> Written(Run&& run)
{
    DebugTexts().clear();
    run();
    return std::exchange(DebugTexts(), {});
}

std::vector<std::string> Pieces(const std::string& input)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t zero = input.find('\0', start);
        pieces.push_back(input.substr(start, zero - start));
        if (zero == std::string::npos)
            return pieces;
        start = zero + 1;
    }
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    return pointers;
}

void CheckSplit(std::string_view text)
{
    common::SplitElements ours;
    reference::SplitElements theirs;
    int64_t ourCode = 0;
    int64_t theirCode = 0;
    const auto ourDebug = Written([&] { ourCode = common::SplitList(text, ours); });
    const auto theirDebug = Written([&] { theirCode = reference::SplitList(text, theirs); });
    FUZZ_CHECK(ourCode == theirCode, "split: the same code");
    FUZZ_CHECK(ourDebug == theirDebug, "split: the same debugger output");
    if (ourCode != 0)
        return;
    FUZZ_CHECK(ours.Count() == theirs.Count(), "split: the same count");
    for (std::size_t i = 0; i < ours.Count(); ++i) {
        FUZZ_CHECK(ours.Decoded(i) == theirs.Decoded(i), "split: the same decoded element");
        FUZZ_CHECK(ours.Text(i) == theirs.Text(i), "split: the same element text");
    }
}

// The element array of the export, byte for byte: the pointers, then each
// slot of decoded length + 1 holding the text up to its first zero byte,
// then the block's four zero bytes.
void CheckElementArray(const std::string& text)
{
    reference::SplitElements theirs;
    int64_t count = -1;
    char** array = nullptr;
    int64_t ourCode = 0;
    int64_t theirCode = 0;
    const auto ourDebug = Written([&] { ourCode = common_listSplit(text.c_str(), &count, &array); });
    const auto theirDebug =
        Written([&] { theirCode = reference::SplitList(text.c_str(), theirs); });
    FUZZ_CHECK(ourCode == theirCode && ourDebug == theirDebug, "listSplit: the same code");
    if (ourCode != 0) {
        FUZZ_CHECK(count == -1 && array == nullptr, "listSplit: a failure stores nothing");
        return;
    }
    FUZZ_CHECK(count == static_cast<int64_t>(theirs.Count()), "listSplit: the same count");
    std::string expected;
    for (std::size_t i = 0; i < theirs.Count(); ++i) {
        const std::size_t slot = expected.size();
        expected.append(theirs.Text(i));
        expected.resize(slot + theirs.Decoded(i).size() + 1, '\0');
        FUZZ_CHECK(array[i] == reinterpret_cast<char*>(array + count) + slot,
                   "listSplit: each slot where it was");
    }
    expected.append(4, '\0');
    FUZZ_CHECK(std::memcmp(array + count, expected.data(), expected.size()) == 0,
               "listSplit: the same element texts and zero bytes");
    common_free(array);
}

// Appending texts one by one is combining with their join: each quoted
// element asks for a blank after it. What the reference's quoting expects
// of an append.
std::string ExpectedAppend(std::string_view list, const std::vector<const char*>& texts)
{
    std::vector<const char*> present;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(present),
                 [](const char* text) { return text != nullptr; });
    return common::CombineList(
        list, reference::JoinList(static_cast<int64_t>(present.size()), present.data()));
}

void CheckQuotingJoinAppend(const std::vector<std::string>& pieces)
{
    const std::vector<const char*> pointers = Pointers(pieces);
    const auto count = static_cast<int64_t>(pointers.size());
    for (const std::string& piece : pieces) {
        FUZZ_CHECK(common::MeasureQuoted(piece).flags == reference::ScanElement(piece),
                   "quoting: the same flags");
        std::string ours = "x";
        std::string theirs = "x";
        common::AppendQuoted(piece, ours);
        reference::AppendQuoted(piece, theirs);
        FUZZ_CHECK(ours == theirs, "quoting: the same quoted form");
    }
    FUZZ_CHECK(common::JoinList(count, pointers.data()) ==
                   reference::JoinList(count, pointers.data()),
               "join: the same text");
    char* joined = common_listJoin(count, pointers.data());
    FUZZ_CHECK(joined == reference::JoinList(count, pointers.data()), "listJoin: the same text");
    common_free(joined);

    // Append the other pieces to the first, one of them left out as a null.
    std::vector<const char*> tail(pointers.begin() + 1, pointers.end());
    if (tail.size() > 1)
        tail[tail.size() / 2] = nullptr;
    const auto tailCount = static_cast<int64_t>(tail.size());
    const std::string theirs = ExpectedAppend(pieces[0], tail);
    FUZZ_CHECK(common::AppendToList(pieces[0], tail.data(), tailCount) == theirs,
               "append: the same text");
    char* appended = common_listAppend(pointers[0], tail.data(), tailCount);
    FUZZ_CHECK(appended == theirs, "listAppend: the same text");
    common_free(appended);
}

// The wrapper layer runs the same list text in place: it must answer as the
// exports it used to call did, texts ending at their first zero byte.
void CheckWrapper(const std::string& input, const std::vector<std::string>& pieces)
{
    std::vector<std::string> ours{"stale"};
    std::vector<std::string> theirs{"stale"};
    int ourCode = 0;
    int theirCode = 0;
    const auto ourDebug = Written([&] { ourCode = ListSplit(input, ours); });
    const auto theirDebug = Written([&] { theirCode = reference::ListSplit(input, theirs); });
    FUZZ_CHECK(ourCode == theirCode && ours == theirs && ourDebug == theirDebug,
               "wrapper split: the same elements");

    // Texts with zero bytes inside: the halves of the input, whole.
    const std::vector<std::string> halves{input.substr(0, input.size() / 2),
                                          input.substr(input.size() / 2)};
    for (const std::vector<std::string>* texts : {&pieces, &halves}) {
        const std::vector<const char*> pointers = Pointers(*texts);
        const std::string expected =
            reference::JoinList(static_cast<int64_t>(pointers.size()), pointers.data());
        FUZZ_CHECK(ListJoin(*texts) == expected, "wrapper join: the same text");
        const std::list<std::string> asList(texts->begin(), texts->end());
        FUZZ_CHECK(ListJoin(asList) == expected, "wrapper join of a list: the same text");
    }

    std::string list = input;
    ListAppendN(list, static_cast<int>(pieces.size()), pieces[0],
                pieces.size() > 1 ? pieces[1] : std::string(), "x", "", "{", "a b");
    std::vector<const char*> tail = {pieces[0].c_str(), pieces.size() > 1 ? pieces[1].c_str() : "",
                                     "x", "", "{", "a b"};
    tail.resize(std::min<std::size_t>(6, std::max<std::size_t>(1, pieces.size())));
    const std::string appended = ExpectedAppend(input.c_str(), tail);
    FUZZ_CHECK(list == appended, "wrapper append: the same text");
}

// The lookup splits the text, then the element it picked at each level: the
// wrapper answers as Common does, and each picked element splits as the
// reference splits it.
void CheckLookup(const std::string& text, const std::vector<std::string>& pieces)
{
    // Indexes from the input's shape: -1 to 3 at each level.
    const auto index = [&](std::size_t salt) {
        return static_cast<int64_t>((text.size() * 7 + pieces.size() * 3 + salt) % 5) - 1;
    };
    for (std::size_t salt = 0; salt < 3; ++salt) {
        const int64_t i = index(salt);
        const int64_t j = index(salt + 2);
        const int64_t k = index(salt + 3);
        std::optional<std::string> ours;
        const auto ourDebug = Written([&] { ours = common::LookupElement(text.c_str(), i, j, k); });
        std::string wrapper;
        const auto wrapperDebug = Written([&] {
            wrapper = ListElement(text, static_cast<int>(i), static_cast<int>(j),
                                  static_cast<int>(k));
        });
        FUZZ_CHECK(wrapper == ours.value_or(std::string()) && wrapperDebug == ourDebug,
                   "wrapper lookup: the same element");
        if (ours)
            CheckSplit(*ours);
    }
}

void CheckSml(const std::string& text)
{
    for (const std::string indent : {"", "\t "}) {
        std::string ours;
        std::string theirs;
        const auto ourDebug = Written([&] { ours = common::ConvertToSml(indent, text); });
        const auto theirDebug = Written([&] { theirs = reference::ConvertToSml(indent, text); });
        FUZZ_CHECK(ours == theirs, "SML: the same display text");
        FUZZ_CHECK(ourDebug == theirDebug, "SML: the same debugger output");
    }
    char* display = nullptr;
    common_switchSemiSML(text.c_str(), &display);
    FUZZ_CHECK(display == reference::ConvertToSml("", text), "switchSemiSML: the same text");
    common_free(display);
}

// Encodes both ways, after a few bytes already in the body; returns the
// body of the item when it was accepted.
std::optional<std::vector<unsigned char>> CheckEncode(const std::string& text)
{
    const std::vector<unsigned char> before = {0xDE, 0xAD};
    std::vector<unsigned char> ours = before;
    std::vector<unsigned char> theirs = before;
    int ourCode = 0;
    int theirCode = 0;
    const auto ourDebug = Written([&] { ourCode = EncodeItemText(text, ours); });
    const auto theirDebug = Written([&] { theirCode = reference::EncodeItemText(text, theirs); });
    FUZZ_CHECK(ourCode == theirCode, "encode: the same code");
    FUZZ_CHECK(ours == theirs, "encode: the same bytes");
    FUZZ_CHECK(ourDebug == theirDebug, "encode: the same debugger output");

    std::vector<unsigned char> fromPointer;
    FUZZ_CHECK(EncodeItemText(text.c_str(), fromPointer) == ourCode, "encode: text as pointer");
    if (ourCode != 0)
        return std::nullopt;
    FUZZ_CHECK(std::equal(ours.begin() + 2, ours.end(), fromPointer.begin(), fromPointer.end()),
               "encode: text as pointer gives the same bytes");
    return fromPointer;
}

// Decodes both ways; returns the received item text when the body is legal.
std::optional<std::string> CheckDecode(const unsigned char* body, std::size_t length)
{
    std::string ours = "stale";
    std::string theirs = "stale";
    const bool ourIllegal = DecodeMessageBody(body, length, ours);
    const bool theirIllegal = reference::DecodeMessageBody(body, length, theirs);
    FUZZ_CHECK(ourIllegal == theirIllegal, "decode: the same verdict");
    FUZZ_CHECK(ours == theirs, "decode: the same text");

    bool ourItemIllegal = false;
    bool theirItemIllegal = false;
    std::string ourItem = "stale";
    std::string theirItem = "stale";
    const std::size_t ourUsed = DecodeItemBinary(body, length, ourItem, ourItemIllegal);
    const std::size_t theirUsed =
        reference::DecodeItemBinary(body, length, theirItem, theirItemIllegal);
    FUZZ_CHECK(ourItemIllegal == theirItemIllegal && ourUsed == theirUsed,
               "decode item: the same verdict and bytes consumed");
    FUZZ_CHECK(ourItem == theirItem, "decode item: the same text");
    if (ourIllegal)
        return std::nullopt;
    return ours;
}

void CheckText(const std::string& text)
{
    CheckSplit(text);
    CheckElementArray(text);
    CheckSml(text);
    if (const auto body = CheckEncode(text))
        CheckDecode(body->data(), body->size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureDebugOutput();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> pieces = Pieces(input);

    CheckText(input);
    CheckSplit(input);  // the whole input, zero bytes and all
    CheckQuotingJoinAppend(pieces);
    CheckWrapper(input, pieces);
    CheckLookup(input, pieces);

    if (const auto received = CheckDecode(data, size)) {
        CheckSml(*received);
        if (const auto body = CheckEncode(*received))
            CheckDecode(body->data(), body->size());
    }
    return 0;
}
