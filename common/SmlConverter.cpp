#include "common/SmlConverter.h"

#include "common/BufferWriter.h"
#include "common/ListReader.h"
#include "common/SmlValueText.h"
#include "common/ZeroBytes.h"

#include <charconv>
#include <cstring>
#include <vector>

// The display text is written straight into one string as the item text is
// read, each text once. A malformed text shows as nothing and writes its
// debugger text, but only where splitting every text whole before its
// children would have met it: the malformed elements of a list's children
// are reported once the list's own text has been read to its end without
// one.

namespace common {
namespace {

std::size_t DigitCount(std::size_t value)
{
    std::size_t digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// Room for a count known only once what follows it is written: as many
// digits as a bound of the count has.
struct CountRoom {
    std::size_t at;
    std::size_t digits;
};

class SmlWriter {
public:
    SmlWriter(std::string_view indent, TextWriter& out) : m_lineStart("\r\n"), m_out(out)
    {
        m_lineStart += indent;
    }

    // Appends the display text of the item and reports its malformed
    // elements.
    void Convert(std::string_view text)
    {
        std::vector<ListError> malformed;
        ConvertItem(text, 1, malformed);
        for (const ListError& error : malformed)
            ReportListError(error);
    }

private:
    bool ConvertItem(std::string_view text, int depth, std::vector<ListError>& malformed);
    bool ValueItem(std::string_view name, ListReader& reader, std::string_view text);
    void AppendValue(std::string_view name, std::string_view value);
    bool TextItem(std::string_view name, ListReader& reader, bool received);
    bool HexItem(ListReader& reader);
    bool ListItem(ListReader& reader, std::string_view text, int depth,
                  std::vector<ListError>& malformed);
    bool ReadToEnd(ListReader& reader);

    void AppendCount(std::size_t count);
    CountRoom OpenCount(std::size_t bound);
    void CloseCount(const CountRoom& room, std::size_t count);

    std::string m_lineStart;  // line end and indent of the lines being written
    TextWriter& m_out;
};

CountRoom SmlWriter::OpenCount(std::size_t bound)
{
    const CountRoom room{m_out.Used(), DigitCount(bound)};
    m_out.Take(room.digits);
    return room;
}

// Writes the count into its room, closing what is left of the room.
void SmlWriter::CloseCount(const CountRoom& room, std::size_t count)
{
    char digits[24];
    const auto length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, count).ptr - digits);
    if (length < room.digits)
        m_out.Erase(room.at + length, room.digits - length);
    std::memcpy(m_out.At(room.at), digits, length);
}

// Reads the rest of the text: false at a malformed element.
bool SmlWriter::ReadToEnd(ListReader& reader)
{
    while (reader.Next()) {
    }
    return reader.Code() == 0;
}

// The item's display text, appended; false (with nothing appended) when it
// has none. Recursion is bounded by kMaxSmlDepth.
bool SmlWriter::ConvertItem(std::string_view text, int depth, std::vector<ListError>& malformed)
{
    if (depth > kMaxSmlDepth)
        return false;
    const std::size_t start = m_out.Used();
    const std::size_t reported = malformed.size();
    ListReader reader(text, ListReader::Reporting::Later);
    bool shown = false;
    if (reader.Next() && !reader.Text().empty()) {
        const std::string_view token = reader.Text();
        // Received item text writes its tokens with a count: "A:5".
        const auto received = [token] { return token.find(':') != std::string_view::npos; };
        switch (token[0]) {
        case 'A': shown = TextItem("A", reader, received()); break;
        case 'J': shown = TextItem("J", reader, received()); break;
        case 'B': shown = ValueItem("B", reader, text); break;
        case 'F': case 'I': case 'U': {
            // The name outlives the token's view.
            char name[2];
            const std::size_t length = token.copy(name, sizeof name);
            shown = ValueItem(std::string_view(name, length), reader, text);
            break;
        }
        case 'H': shown = HexItem(reader); break;
        case 'L': shown = ListItem(reader, text, depth, malformed); break;
        case 'T': shown = ValueItem("TF", reader, text); break;
        default: break;
        }
    }
    if (ReadToEnd(reader))
        return shown;
    // The item's own text is malformed: it shows as nothing, and only that
    // is reported, not what its children met.
    m_out.CutTo(start);
    malformed.resize(reported);
    malformed.push_back(reader.Error());
    return false;
}

// "<NAME[n] v1 v2 ... >": every element after the token, as read.
bool SmlWriter::ValueItem(std::string_view name, ListReader& reader, std::string_view text)
{
    m_out.Put('<');
    m_out.Append(name);
    m_out.Put('[');
    // Each element takes a character and a blank: a bound of the count.
    const CountRoom room = OpenCount((text.size() + 1) / 2);
    m_out.Put(']');
    // Only U4, U8, F4 and F8 values may be shown otherwise than read: the
    // others skip the look at each value.
    const bool lookAtValues = name.size() == 2 && (name[1] == '4' || name[1] == '8') &&
                              (name[0] == 'U' || name[0] == 'F');
    const bool isFloat = name[0] == 'F';
    std::size_t count = 0;
    while (reader.Next()) {
        m_out.Put(' ');
        const std::string_view value = reader.Text();
        // A negative U4 or U8 value, or a long F4 or F8 value.
        if (lookAtValues && value.size() > 1 &&
            (isFloat ? value.size() > 16 : value.front() == '-'))
            AppendValue(name, value);
        else
            m_out.Append(value);
        ++count;
    }
    CloseCount(room, count);
    m_out.Append(" >");
    return true;
}

// A U4, U8, F4 or F8 value as the split gives it, but U4 and U8 values as the unsigned
// values they are, and F4 and F8 values without a digit for every power of
// ten (SmlValueText).
void SmlWriter::AppendValue(std::string_view name, std::string_view value)
{
    // Most values stand as they are: only a negative U4 or U8 value and a
    // long F4 or F8 value are looked at.
    std::size_t length = 0;
    char shown[kSmlValueRoom];
    if (name[0] == 'U' && value.size() > 1 && value.front() == '-')
        length = UnsignedValueText(value, name[1] == '4' ? 32 : 64, shown);
    else if (name[0] == 'F' && value.size() > 16)
        length = ShortFloatText(value, name[1] == '4', shown);
    m_out.Append(length == 0 ? value : std::string_view(shown, length));
}

void SmlWriter::AppendCount(std::size_t count)
{
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    m_out.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// "<A[n] text >" (or J): received item text carries every byte of the
// item, zero bytes as backslash sequences, and a zero byte shows as "\0";
// the encoder reads item list text up to its first zero byte, and that much
// is shown.
bool SmlWriter::TextItem(std::string_view name, ListReader& reader, bool received)
{
    m_out.Put('<');
    m_out.Append(name);
    if (!reader.Next()) {
        m_out.Append("[0] >");
        return true;
    }
    const std::string_view value = received ? reader.Decoded() : reader.Text();
    m_out.Put('[');
    AppendCount(value.size());
    m_out.Append("] ");
    AppendZerosEscaped(value, "\\0", m_out);
    m_out.Append(" >");
    return true;
}

// Hex digits shown in pairs; a last single digit is dropped.
bool SmlWriter::HexItem(ListReader& reader)
{
    if (!reader.Next()) {
        m_out.Append("<B[0] >");
        return true;
    }
    const std::string_view digits = reader.Text();
    const std::size_t pairs = digits.size() / 2;
    m_out.Append("<B[");
    AppendCount(pairs);
    m_out.Put(']');
    char* out = m_out.Take(5 * pairs);
    for (std::size_t i = 0; i < pairs; ++i, out += 5) {
        std::memcpy(out, " 0x", 3);
        out[3] = digits[2 * i];
        out[4] = digits[2 * i + 1];
    }
    m_out.Append(" >");
    return true;
}

// Children one a line, one tab deeper; those without a display text are
// neither shown nor counted.
bool SmlWriter::ListItem(ListReader& reader, std::string_view text, int depth,
                         std::vector<ListError>& malformed)
{
    m_out.Append("<L[");
    const CountRoom room = OpenCount((text.size() + 1) / 2);
    m_out.Append("] ");
    m_lineStart.push_back('\t');
    std::size_t shown = 0;
    while (reader.Next()) {
        const std::size_t line = m_out.Used();
        m_out.Append(m_lineStart);
        if (ConvertItem(reader.Text(), depth + 1, malformed))
            ++shown;
        else
            m_out.CutTo(line);
    }
    m_lineStart.pop_back();
    CloseCount(room, shown);
    m_out.Append(m_lineStart);
    m_out.Put('>');
    return true;
}

}  // namespace

std::string ConvertToSml(const std::string& indent, std::string_view text)
{
    // The text ends at its first zero byte, as a C string would.
    const std::string_view item = text.substr(0, text.find('\0'));
    std::string sml;
    {
        // Display text is mostly no more than twice as long as the item text.
        TextWriter out(sml, 2 * item.size() + 16);
        SmlWriter(indent, out).Convert(item);
    }
    return sml;
}

}  // namespace common
