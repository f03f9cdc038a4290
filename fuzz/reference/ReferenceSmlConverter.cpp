// Today's SML display text converter, kept as the reference that the
// differential fuzz target holds the converter against. Test code only.

#include "reference/ReferenceSmlConverter.h"

#include "common/SmlValueText.h"
#include "common/wrapper/CommonWrapper.h"
#include "reference/ReferenceListText.h"

#include <vector>

namespace reference {
namespace {

using Elements = std::vector<std::string>;

std::string ConvertItem(const std::string& indent, const std::string& text, int depth);

// "<NAME[n] v1 v2 ... >": every element after the token, as the split gave it.
std::string ValueItem(std::string_view name, const Elements& elements)
{
    std::string sml = "<";
    sml.append(name);
    sml += "[" + Int64ToString(static_cast<int64_t>(elements.size() - 1)) + "]";
    for (std::size_t i = 1; i < elements.size(); ++i) {
        sml.push_back(' ');
        char shown[common::kSmlValueRoom];
        std::size_t length = 0;
        if (name == "U4" || name == "U8")
            length = common::UnsignedValueText(elements[i], name == "U4" ? 32 : 64, shown);
        else if (name == "F4" || name == "F8")
            length = common::ShortFloatText(elements[i], name == "F4", shown);
        sml += length == 0 ? elements[i] : std::string(shown, length);
    }
    sml += " >";
    return sml;
}

// Received item text ("A:3 ...") shows every byte of its value, a zero byte
// as "\0"; item list text the value up to its first zero byte.
std::string TextItem(const char* name, const std::string& text, const Elements& elements)
{
    if (elements.size() < 2)
        return std::string("<") + name + "[0] >";
    std::string value = elements[1];
    if (elements[0].find(':') != std::string::npos) {
        SplitElements decoded;
        SplitList(std::string_view(text).substr(0, text.find('\0')), decoded);
        value.clear();
        for (const char c : decoded.Decoded(1))
            value += c == '\0' ? std::string("\\0") : std::string(1, c);
        return std::string("<") + name + "[" +
               Int64ToString(static_cast<int64_t>(decoded.Decoded(1).size())) + "] " + value + " >";
    }
    return std::string("<") + name + "[" + Int64ToString(static_cast<int64_t>(value.size())) +
           "] " + value + " >";
}

// Hex digits shown in pairs; a last single digit is dropped.
std::string HexItem(const Elements& elements)
{
    if (elements.size() < 2)
        return "<B[0] >";
    const std::string& digits = elements[1];
    const std::size_t pairs = digits.size() / 2;
    std::string sml = "<B[" + Int64ToString(static_cast<int64_t>(pairs)) + "]";
    for (std::size_t i = 0; i < pairs; ++i) {
        sml += " 0x";
        sml.append(digits, i * 2, 2);
    }
    sml += " >";
    return sml;
}

// Children one a line, one tab deeper; those without a display text are
// neither shown nor counted.
std::string ListItem(const std::string& indent, const Elements& elements, int depth)
{
    const std::string childIndent = indent + "\t";
    std::string children;
    int64_t shown = 0;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const std::string child = ConvertItem(childIndent, elements[i], depth + 1);
        if (child.empty())
            continue;
        ++shown;
        children += "\r\n" + childIndent + child;
    }
    return "<L[" + Int64ToString(shown) + "] " + children + "\r\n" + indent + ">";
}

std::string ConvertItem(const std::string& indent, const std::string& text, int depth)
{
    if (depth > kMaxSmlDepth)
        return {};
    Elements elements;
    if (ListSplit(text, elements) != 0 || elements.empty())
        return {};
    const std::string& token = elements[0];
    if (token.empty())
        return {};
    switch (token[0]) {
    case 'A': return TextItem("A", text, elements);
    case 'J': return TextItem("J", text, elements);
    case 'B': return ValueItem("B", elements);
    case 'F': case 'I': case 'U':
        return ValueItem(std::string_view(token).substr(0, 2), elements);
    case 'H': return HexItem(elements);
    case 'L': return ListItem(indent, elements, depth);
    case 'T': return ValueItem("TF", elements);
    default: return {};
    }
}

}  // namespace

std::string ConvertToSml(const std::string& indent, const std::string& text)
{
    return ConvertItem(indent, text, 1);
}

}  // namespace reference
