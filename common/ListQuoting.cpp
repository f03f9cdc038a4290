#include "common/ListQuoting.h"

#include "common/CopyBytes.h"
#include "common/ListScan.h"
#include "common/QuotedMeasure.h"
#include "common/TextBlock.h"

#include <array>

namespace common {
namespace {

constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;

// What each character means to the quoting of an element.
enum : unsigned char {
    kPlain = 0,
    kNeedsBraces = 1,  // white space, '$', ';', '['
    kBackslash = 2,
    kOpenBrace = 3,
    kCloseBrace = 4,
};

constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> classes{};
    for (const char c : {'\t', '\n', '\v', '\f', '\r', ' ', '$', ';', '['})
        classes[static_cast<unsigned char>(c)] = kNeedsBraces;
    classes['\\'] = kBackslash;
    classes['{'] = kOpenBrace;
    classes['}'] = kCloseBrace;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// What the backslash form writes after a backslash for each character it
// escapes (white space, '"', '$', ';', '[', ']', backslash, and braces
// when they are escaped): the letter of a control character, else the
// character itself; 0 for characters written as they are.
constexpr std::array<char, 256> MakeEscapes(bool braces)
{
    std::array<char, 256> escapes{};
    for (const char c : {' ', '"', '$', ';', '[', ']', '\\'})
        escapes[static_cast<unsigned char>(c)] = c;
    if (braces) {
        escapes['{'] = '{';
        escapes['}'] = '}';
    }
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\v'] = 'v';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    return escapes;
}

constexpr std::array<char, 256> kEscapes = MakeEscapes(false);
constexpr std::array<char, 256> kEscapesWithBraces = MakeEscapes(true);

bool InBraces(int flags)
{
    return (flags & ELEM_USE_BRACES) && !(flags & ELEM_DONT_USE_BRACES);
}

// Whether the backslash form escapes braces too: when they are unmatched,
// and for an element that begins with one, which is written "\{".
bool EscapesBraces(std::string_view element, int flags)
{
    return (flags & ELEM_BRACES_UNMATCHED) || element.front() == '{';
}

const std::array<char, 256>& EscapesOf(bool braces)
{
    return braces ? kEscapesWithBraces : kEscapes;
}

// A character at a time: most escaped elements are a few bytes long.
std::size_t EscapedSize(std::string_view element, bool braces)
{
    const std::array<char, 256>& escapes = EscapesOf(braces);
    std::size_t size = element.size();
    for (const char c : element)
        size += escapes[static_cast<unsigned char>(c)] != 0 ? 1 : 0;
    return size;
}

// The backslash form: the runs between escaped characters are copied whole.
char* WriteEscaped(std::string_view element, bool braces, char* out)
{
    const std::array<char, 256>& escapes = EscapesOf(braces);
    std::size_t run = 0;
    for (std::size_t i = 0; i < element.size(); ++i) {
        const char escape = escapes[static_cast<unsigned char>(element[i])];
        if (escape == 0)
            continue;
        out = CopyBytes(out, element.data() + run, i - run);
        *out++ = '\\';
        *out++ = escape;
        run = i + 1;
    }
    return CopyBytes(out, element.data() + run, element.size() - run);
}

// The scan of the element from `from` on, character by character, with the
// flags and brace level so far. Once the element needs braces, only braces
// and backslashes can change its flags: over a long rest the scan then
// steps from one to the next (until a backslash that ends the element or a
// line asks for escapes again).
int ScanFrom(std::string_view element, std::size_t from, int flags, int level)
{
    for (std::size_t i = from; i < element.size(); ++i) {
        if ((flags & ELEM_USE_BRACES) && element.size() - i >= kScanBlock) {
            i = FindStop(element, i, kBracedStops);
            if (i >= element.size())
                break;
        }
        switch (kClasses[static_cast<unsigned char>(element[i])]) {
        case kNeedsBraces:
            flags |= ELEM_USE_BRACES;
            break;
        case kBackslash:
            if (i + 1 == element.size() || element[i + 1] == '\n') {
                flags = kBackslashForm;
            } else {
                ++i;
                flags |= ELEM_USE_BRACES;
            }
            break;
        case kOpenBrace:
            ++level;
            break;
        case kCloseBrace:
            if (--level < 0)
                flags |= kBackslashForm;
            break;
        default:
            break;
        }
    }
    if (level != 0)
        flags = kBackslashForm;
    return flags;
}

}  // namespace

namespace detail {

QuotedMeasure MeasureFrom(std::string_view element, std::size_t from, int flags, int level)
{
    flags = ScanFrom(element, from, flags, level);
    return {flags, QuotedSize(element, flags), element.find('\0') != std::string_view::npos};
}

// Sixteen bytes at a time while there is no backslash, which alone makes
// the order of the characters matter beyond the braces. The last block is
// the element's last sixteen bytes, the lanes seen before masked off:
// one load instead of a short block's pieces.
QuotedMeasure MeasureLong(std::string_view element)
{
    int flags = 0;
    int level = 0;
    std::size_t quotes = 0;  // '"' and ']', which an element with flags 0 escapes
    bool zero = false;
    if (element.front() == '{' || element.front() == '"')
        flags |= ELEM_USE_BRACES;
    for (std::size_t at = 0; at < element.size(); at += TextBlock::kSize) {
        std::size_t start = at;
        unsigned lanes = 0xFFFF;
        if (element.size() - at < TextBlock::kSize) {
            start = element.size() - TextBlock::kSize;
            lanes = (0xFFFFu << (at - start)) & 0xFFFF;
        }
        const TextBlock block(element, start);
        if ((block.Equal('\\') & lanes) != 0)
            return MeasureFrom(element, at, flags, level);
        zero |= (block.Equal('\0') & lanes) != 0;
        if ((block.NeedingBraces() & lanes) != 0)
            flags |= ELEM_USE_BRACES;
        FollowBraces(element, start, block.Braces() & lanes, level, flags);
        if (flags == 0)
            quotes += BitCount((block.Equal('"') | block.Equal(']')) & lanes);
    }
    if (level != 0)
        flags = kBackslashForm;
    if (flags == 0)
        return {0, element.size() + quotes, zero};
    if (InBraces(flags))
        return {flags, element.size() + 2, zero};
    return {flags, QuotedSize(element, flags), zero};
}

}  // namespace detail

std::size_t QuotedSize(std::string_view element, int flags)
{
    if (element.empty())
        return 2;
    if (InBraces(flags))
        return element.size() + 2;
    return EscapedSize(element, EscapesBraces(element, flags));
}

char* WriteQuoted(std::string_view element, int flags, char* out)
{
    if (element.empty()) {
        *out++ = '{';
        *out++ = '}';
        return out;
    }
    if (InBraces(flags)) {
        *out++ = '{';
        out = CopyBytes(out, element.data(), element.size());
        *out++ = '}';
        return out;
    }
    return WriteEscaped(element, EscapesBraces(element, flags), out);
}

void AppendQuoted(std::string_view element, std::string& out)
{
    const QuotedMeasure quoted = MeasureQuoted(element);
    const std::size_t at = out.size();
    out.resize(at + quoted.size);
    WriteMeasured(element, quoted, out.data() + at);
}

}  // namespace common
