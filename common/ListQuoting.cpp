#include "common/ListQuoting.h"

#include "common/ListScan.h"

namespace common {
namespace {

constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;

void AppendEscaped(char c, int flags, std::string& out)
{
    switch (c) {
    case ' ': case '"': case '$': case ';': case '[': case ']': case '\\':
        out.push_back('\\');
        out.push_back(c);
        return;
    case '{': case '}':
        if (flags & ELEM_BRACES_UNMATCHED)
            out.push_back('\\');
        out.push_back(c);
        return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
        out.push_back(c);
        return;
    }
}

}  // namespace

// Once the element needs braces, only braces and backslashes can change its
// flags: the scan then steps from one to the next (until a backslash that
// ends the element or a line asks for escapes again).
int ScanElement(std::string_view element)
{
    if (element.empty())
        return ELEM_USE_BRACES;
    int flags = 0;
    int level = 0;
    if (element.front() == '{' || element.front() == '"')
        flags |= ELEM_USE_BRACES;
    for (std::size_t i = 0; i < element.size(); ++i) {
        if (flags & ELEM_USE_BRACES) {
            i = FindStop(element, i, kBracedStops);
            if (i >= element.size())
                break;
        }
        switch (element[i]) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case '$': case ';': case '[':
            flags |= ELEM_USE_BRACES;
            break;
        case '\\':
            if (i + 1 == element.size() || element[i + 1] == '\n') {
                flags = kBackslashForm;
            } else {
                ++i;
                flags |= ELEM_USE_BRACES;
            }
            break;
        case '{':
            ++level;
            break;
        case '}':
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

void ConvertElement(std::string_view element, int flags, std::string& out)
{
    if (element.empty()) {
        out += "{}";
        return;
    }
    if ((flags & ELEM_USE_BRACES) && !(flags & ELEM_DONT_USE_BRACES)) {
        out.push_back('{');
        out.append(element);
        out.push_back('}');
        return;
    }
    std::size_t i = 0;
    if (element.front() == '{') {
        out += "\\{";
        flags |= ELEM_BRACES_UNMATCHED;
        i = 1;
    }
    for (; i < element.size(); ++i)
        AppendEscaped(element[i], flags, out);
}

void AppendQuoted(std::string_view element, std::string& out)
{
    ConvertElement(element, ScanElement(element), out);
}

}  // namespace common
