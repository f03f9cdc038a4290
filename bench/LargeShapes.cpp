/*
 * Builds the large test messages, one builder per shape, each filling a LargeMessage with the
 * encoded body bytes, the item list text, the pieces the log is expected to show with how many
 * times each should appear, a root caption and a summary. LargeShapes lists the builders by name.
 * CountPiece and SumShownU4 read shown text back so it can be checked against those expectations.
 * Values gives the same pseudo-random sequence in every run, so each shape is identical from run
 * to run.
 */
#include "LargeShapes.h"

#include <QStringEncoder>

#include <cstring>

#include "common/wrapper/CommonWrapper.h"
#include "kest/codec/ItemHeader.h"

namespace {

// The trailing blank matters: SumShownU4 starts reading a value's digits right after this prefix.
const QString kU4Shown = QStringLiteral("<U4[1] ");

// 20 characters, 40 bytes in GBK, every one of GB2312 (no byte below 0xA1,
// so no byte that list text would quote).
const QString kGbkPhrase = QString::fromUtf8("设备状态正常批次数据测试中文文本显示完整");

// Values of every width, as real data has them.
class Values
{
public:
    // A linear congruential step from a fixed seed of 12345, so the sequence repeats exactly on
    // every run; callers pick which bits to keep.
    uint32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return m_state;
    }

private:
    uint32_t m_state = 12345;
};

void PutHeader(std::vector<uint8_t>& body, uint8_t format, size_t length)
{
    // Only the bytes WriteItemHeader reports as written are appended, not the whole kItemHeaderMax
    // buffer.
    uint8_t header[kItemHeaderMax];
    body.insert(body.end(), header, header + WriteItemHeader(header, format, length));
}

// Writes the most significant byte first: value 0x01020304 with 4 bytes pushes 01 02 03 04.
void PutBigEndian(std::vector<uint8_t>& body, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        body.push_back(uint8_t(value >> (8 * i)));
}

std::string Hex(uint8_t byte)
{
    static const char* const kDigits = "0123456789ABCDEF";
    // For 0xA7 the high nibble 10 picks 'A' and the low nibble 7 picks '7', giving "0xA7".
    return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
}

std::string Count(size_t count)
{
    return std::to_string(count);
}

LargeMessage Binary(size_t bytes)
{
    LargeMessage message;
    PutHeader(message.body, ITEM_FORMAT_BINARY, bytes);
    message.itemText.reserve(2 + bytes * 5);
    message.itemText.push_back('B');
    Values values;
    for (size_t i = 0; i < bytes; ++i) {
        // Takes bits 16 to 23 of the state as the byte.
        const auto byte = uint8_t(values.Next() >> 16);
        message.body.push_back(byte);
        message.itemText += ' ';
        message.itemText += Hex(byte);
    }
    // No blank after the count: a broken line may go on after it.
    message.shown = {{QStringLiteral("<B[") + QString::number(bytes) + QStringLiteral("]"), 1},
                     {QStringLiteral("0x"), bytes}};
    message.rootCaption = QStringLiteral("B ");
    message.summary = "a B item of " + Count(bytes) + " bytes";
    return message;
}

// An A item of `bytes` bytes: `unit` over and over (whole units only).
LargeMessage Text(size_t bytes, const std::string& unit, const QString& shownUnit)
{
    // Only whole units are kept: with bytes 10 and a 4-byte unit, 2 units give an 8-byte text, and
    // the header and summary say 8.
    const size_t units = bytes / unit.size();
    std::string text;
    text.reserve(units * unit.size());
    for (size_t i = 0; i < units; ++i)
        text += unit;
    LargeMessage message;
    PutHeader(message.body, ITEM_FORMAT_ASCII, text.size());
    message.body.insert(message.body.end(), text.begin(), text.end());
    message.itemText = ListJoin(std::vector<std::string>{"A", text});
    message.shown = {{QStringLiteral("<A[") + QString::number(text.size()) + QStringLiteral("]"), 1},
                     {shownUnit, units}};
    message.rootCaption = QStringLiteral("A ");
    message.summary = "an A item of " + Count(text.size()) + " bytes, \"" +
                      shownUnit.toStdString() + "\" " + Count(units) + " times";
    return message;
}

LargeMessage Letter(size_t bytes)
{
    return Text(bytes, "x", QStringLiteral("x"));
}

LargeMessage OutsideBmp(size_t bytes)
{
    // Each unit is four UTF-8 bytes but one character, which a QString holds as two UTF-16 code
    // units, so the expected shown count is one per unit.
    return Text(bytes, "\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80"));  // U+1F600
}

// An L item of as many children as `bytes` holds, each of `childBytes`
// bytes on the wire, made by `child` (its body bytes and item list text).
template <typename Child>
LargeMessage ListOf(size_t bytes, size_t childBytes, Child&& child, size_t* children)
{
    // The 4 bytes leave room for the L's own header. For 8388608 bytes and 6-byte children,
    // 8388604 / 6 gives 1398100 children. When bytes is too small for even one child, one child is
    // still made, so the list is never empty.
    const size_t count = bytes > 4 + childBytes ? (bytes - 4) / childBytes : 1;
    *children = count;
    LargeMessage message;
    message.body.reserve(4 + count * childBytes);
    // A list header's length is its child count, not its byte size.
    PutHeader(message.body, ITEM_FORMAT_LIST, count);
    std::vector<std::string> elements;
    elements.reserve(count + 1);
    elements.emplace_back("L");
    for (size_t i = 0; i < count; ++i)
        elements.push_back(child(i, message));
    message.itemText = ListJoin(elements);
    // The root caption goes first; the callers append their child pieces after ListOf returns.
    message.shown.insert(message.shown.begin(),
                         {QStringLiteral("<L[") + QString::number(count) + QStringLiteral("]"), 1});
    message.rootCaption = QStringLiteral("L ");
    message.summary = "an L of " + Count(count) + " children";
    return message;
}

LargeMessage U4List(size_t bytes)
{
    Values values;
    size_t count = 0;
    LargeMessage message = ListOf(bytes, 6, [&](size_t i, LargeMessage& into) {
        // Shifting by 0, 8, 16 or 24 bits in turn gives values of 31, 24, 16 and 8 significant
        // bits after the mask; for i = 3 the shift is 24, leaving at most 8 bits.
        const uint32_t value = values.Next() >> (i % 4 * 8) & 0x7FFFFFFF;
        PutHeader(into.body, ITEM_FORMAT_U4, 4);
        PutBigEndian(into.body, value, 4);
        // The running sum can be compared against a sum read back from shown text, as SumShownU4
        // produces.
        into.u4Sum += value;
        return "U4 " + std::to_string(value);
    }, &count);
    message.shown.push_back({kU4Shown, count});
    message.summary += " {U4}";
    return message;
}

// Children L {U4} {A 12 characters} {L {B 2} {F8}}, as an S6F11's reports.
LargeMessage Nested(size_t bytes)
{
    Values values;
    size_t count = 0;
    // 38 is each child's headers plus data when every header takes two bytes: L 2, U4 2+4, A 2+12,
    // L 2, B 2+2, F8 2+8.
    LargeMessage message = ListOf(bytes, 38, [&](size_t i, LargeMessage& into) {
        const uint32_t value = values.Next() & 0x7FFFFFFF;
        char lot[16];
        // "LOT-" and eight digits make exactly 12 characters; only those 12 are copied, without
        // the terminating NUL.
        std::snprintf(lot, sizeof lot, "LOT-%08zu", i % 100000000);
        const uint8_t b1 = uint8_t(i);
        const uint8_t b2 = uint8_t(i >> 8);
        // Every value ends in .5, so "%.1f" prints it exactly and the text matches the encoded
        // double.
        const double f8 = static_cast<double>(i % 1000000) + 0.5;
        uint64_t f8Bits = 0;
        std::memcpy(&f8Bits, &f8, sizeof f8);

        PutHeader(into.body, ITEM_FORMAT_LIST, 3);
        PutHeader(into.body, ITEM_FORMAT_U4, 4);
        PutBigEndian(into.body, value, 4);
        PutHeader(into.body, ITEM_FORMAT_ASCII, 12);
        into.body.insert(into.body.end(), lot, lot + 12);
        PutHeader(into.body, ITEM_FORMAT_LIST, 2);
        PutHeader(into.body, ITEM_FORMAT_BINARY, 2);
        into.body.insert(into.body.end(), {b1, b2});
        PutHeader(into.body, ITEM_FORMAT_F8, 8);
        PutBigEndian(into.body, f8Bits, 8);
        into.u4Sum += value;

        char f8Text[32];
        std::snprintf(f8Text, sizeof f8Text, "%.1f", f8);
        return ListJoin(std::vector<std::string>{
            "L", "U4 " + std::to_string(value), ListJoin(std::vector<std::string>{"A", lot}),
            ListJoin(std::vector<std::string>{"L", "B " + Hex(b1) + " " + Hex(b2),
                                              std::string("F8 ") + f8Text})});
    }, &count);
    // Each child shows all six pieces once, so each piece is expected count times.
    for (const char* piece : {"<L[3]", "<U4[1] ", "<A[12] LOT-", "<L[2]", "<B[2] ", "<F8[1] "})
        message.shown.push_back({QString::fromLatin1(piece), count});
    message.summary += " L {U4} {A 12} {L {B 2} {F8}}";
    return message;
}

LargeMessage GbkLines(size_t bytes)
{
    QStringEncoder gbk("GBK");
    const QByteArray phrase = gbk.encode(kGbkPhrase);
    // When the encoder is unavailable or reports an error, the text is empty.
    const std::string text = gbk.isValid() && !gbk.hasError() ? phrase.toStdString() : "";
    size_t count = 0;
    // Each child takes 2 header bytes plus the phrase's 40 GBK bytes.
    LargeMessage message = ListOf(bytes, 2 + 40, [&](size_t, LargeMessage& into) {
        PutHeader(into.body, ITEM_FORMAT_ASCII, text.size());
        into.body.insert(into.body.end(), text.begin(), text.end());
        return ListJoin(std::vector<std::string>{"A", text});
    }, &count);
    message.shown.push_back({QStringLiteral("<A[40] ") + kGbkPhrase, count});
    message.summary += " {A of 20 GBK characters}";
    return message;
}

}  // namespace

const std::vector<LargeShape>& LargeShapes()
{
    // Built once, on the first call; this order is the order --list prints and the runs follow.
    static const std::vector<LargeShape> shapes = {
        {"binary", "one B item, blanks between its values", Binary},
        {"letter", "one A item of one letter, no blank", Letter},
        {"outside-bmp", "one A item of U+1F600 (four-byte UTF-8)", OutsideBmp},
        {"u4-list", "many short lines: an L of U4 items", U4List},
        {"nested", "many short lines: an L of L {U4} {A} {L {B} {F8}}", Nested},
        {"gbk", "GBK texts of many lines: an L of A items", GbkLines},
    };
    return shapes;
}

size_t CountPiece(const QString& text, const QString& piece)
{
    if (piece.isEmpty())
        return 0;  // it would be found at every place without moving on
    size_t count = 0;
    // Moving on by the piece's length counts only non-overlapping matches: "aaaa" holds "aa"
    // twice, not three times.
    for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + piece.size()))
        ++count;
    return count;
}

int64_t SumShownU4(const QString& text)
{
    int64_t sum = 0;
    for (qsizetype at = text.indexOf(kU4Shown); at >= 0; at = text.indexOf(kU4Shown, at + 1)) {
        qsizetype end = at + kU4Shown.size();
        // Digits and minus signs after the prefix form the value; "<U4[1] 123>" adds 123, and an
        // empty run adds 0 because toLongLong returns 0 on failure.
        while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('-')))
            ++end;
        const qsizetype begin = at + kU4Shown.size();
        sum += QStringView(text).mid(begin, end - begin).toLongLong();
    }
    return sum;
}
