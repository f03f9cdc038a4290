#include "common/ListQuoting.h"

#include "common/CopyBytes.h"
#include "common/ListScan.h"
#include "common/TextBlock.h"

#include <algorithm>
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

// The characters that the backslash form writes with a backslash (braces
// only when they are unmatched), and the letter a control character is
// written as after it; 0 for characters written as they are.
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

const std::array<char, 256>& EscapesFor(int flags)
{
    return (flags & ELEM_BRACES_UNMATCHED) ? kEscapesWithBraces : kEscapes;
}

bool InBraces(int flags)
{
    return (flags & ELEM_USE_BRACES) && !(flags & ELEM_DONT_USE_BRACES);
}

std::size_t EscapedSize(std::string_view element, const std::array<char, 256>& escapes)
{
    std::size_t size = element.size();
    for (const char c : element)
        size += escapes[static_cast<unsigned char>(c)] != 0 ? 1 : 0;
    return size;
}

// The backslash form: runs of characters that need no escape are copied
// whole.
char* WriteEscaped(std::string_view element, const std::array<char, 256>& escapes, char* out)
{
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

// A block of sixteen bytes at a time while there is no backslash, which
// alone makes the order of the characters matter beyond the braces.
int ScanElement(std::string_view element)
{
    if (element.empty())
        return ELEM_USE_BRACES;
    int flags = 0;
    int level = 0;
    if (element.front() == '{' || element.front() == '"')
        flags |= ELEM_USE_BRACES;
    for (std::size_t at = 0; at < element.size(); at += TextBlock::kSize) {
        const TextBlock block(element, at);
        if (block.Equal('\\') != 0)
            return ScanFrom(element, at, flags, level);
        if (block.AnyNeedingBraces())
            flags |= ELEM_USE_BRACES;
        for (unsigned braces = block.Braces(); braces != 0; braces &= braces - 1) {
            if (element[at + static_cast<std::size_t>(__builtin_ctz(braces))] == '{')
                ++level;
            else if (--level < 0)
                flags |= kBackslashForm;
        }
    }
    if (level != 0)
        flags = kBackslashForm;
    return flags;
}

// An element with flags 0 holds no white space, no backslash and no brace
// out of place: of what the backslash form escapes only '"' and ']' can be
// in it, and mostly neither is.
std::size_t PlainQuotes(std::string_view element)
{
    std::size_t quotes = 0;
    for (std::size_t at = 0; at < element.size(); at += TextBlock::kSize) {
        const TextBlock block(element, at);
        for (unsigned found = block.Equal('"') | block.Equal(']'); found != 0; found &= found - 1)
            ++quotes;
    }
    return quotes;
}

std::size_t QuotedSize(std::string_view element, int flags)
{
    if (element.empty())
        return 2;
    if (InBraces(flags))
        return element.size() + 2;
    if (flags == 0)
        return element.size() + PlainQuotes(element);
    // An open brace in front is written "\{", and so is every brace after it.
    if (element.front() == '{')
        return EscapedSize(element, kEscapesWithBraces);
    return EscapedSize(element, EscapesFor(flags));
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
    if (flags == 0 && PlainQuotes(element) == 0)
        return CopyBytes(out, element.data(), element.size());
    if (element.front() == '{')
        return WriteEscaped(element, kEscapesWithBraces, out);
    return WriteEscaped(element, EscapesFor(flags), out);
}

void ConvertElement(std::string_view element, int flags, std::string& out)
{
    const std::size_t at = out.size();
    out.resize(at + QuotedSize(element, flags));
    WriteQuoted(element, flags, out.data() + at);
}

void AppendQuoted(std::string_view element, std::string& out)
{
    ConvertElement(element, ScanElement(element), out);
}

}  // namespace common
