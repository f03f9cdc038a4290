#include "common/ListJoin.h"

#include "common/CopyBytes.h"
#include "common/ListQuoting.h"

#include <string_view>

namespace common {
namespace {

// A measure: the text's length above its quoting flags (3 bits) and a bit
// for a text written as it stands.
constexpr unsigned kLengthShift = 4;
constexpr std::size_t kFlags = 7;
constexpr std::size_t kAsItStands = 8;

std::string_view TextOf(const char* text, std::size_t length)
{
    return text != nullptr ? std::string_view(text, length) : std::string_view();
}

}  // namespace

ListJoiner::ListJoiner(int64_t count, const char* const* texts) : m_texts(texts)
{
    if (texts == nullptr || count <= 0)
        return;
    m_measures.reserve(static_cast<std::size_t>(count));
    m_size = static_cast<std::size_t>(count) - 1;
    for (int64_t i = 0; i < count; ++i) {
        const std::string_view text =
            texts[i] != nullptr ? std::string_view(texts[i]) : std::string_view();
        const int flags = ScanElement(text);
        const std::size_t quoted = QuotedSize(text, flags);
        m_size += quoted;
        const bool asItStands = quoted == text.size();
        m_measures.push_back(text.size() << kLengthShift | static_cast<std::size_t>(flags) |
                             (asItStands ? kAsItStands : 0));
    }
}

void ListJoiner::WriteTo(char* out) const
{
    for (std::size_t i = 0; i < m_measures.size(); ++i) {
        if (i > 0)
            *out++ = ' ';
        const std::size_t measure = m_measures[i];
        const std::string_view text = TextOf(m_texts[i], measure >> kLengthShift);
        if (measure & kAsItStands)
            out = CopyBytes(out, text.data(), text.size());
        else
            out = WriteQuoted(text, static_cast<int>(measure & kFlags), out);
    }
}

std::string JoinList(int64_t count, const char* const* texts)
{
    const ListJoiner joiner(count, texts);
    std::string list(joiner.Size(), '\0');
    joiner.WriteTo(list.data());
    return list;
}

}  // namespace common
