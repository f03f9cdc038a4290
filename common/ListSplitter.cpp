/*
 * Splits list text into a SplitElements by reading it with a ListReader to its end, keeping each
 * element as a view. Elements the reader decoded into its own buffer are copied into m_decoded, so
 * their views outlive the reader. A nonzero reader code clears every element gathered.
 */
#include "common/ListSplitter.h"

#include "common/ListReader.h"

namespace common {

void SplitElements::Clear()
{
    m_elements.clear();
    m_decoded.clear();
    m_zeros = false;
}

std::string_view SplitElements::Text(std::size_t i) const
{
    const std::string_view element = m_elements[i];
    return m_zeros ? element.substr(0, element.find('\0')) : element;
}

int64_t SplitList(std::string_view text, SplitElements& elements)
{
    elements.Clear();
    ListReader reader(text);
    while (reader.Next()) {
        std::string_view element = reader.Decoded();
        if (reader.InOwnBuffer()) {
            if (elements.m_decoded.empty())
                elements.m_decoded.reserve(text.size());
            const std::size_t start = elements.m_decoded.size();
            elements.m_decoded.append(element);
            element = std::string_view(elements.m_decoded).substr(start);
        }
        // Any element whose decoded length differs from the reader's Text() length sets m_zeros;
        // only then does Text(i) search for a zero byte to cut at.
        elements.m_zeros |= element.size() != reader.Text().size();
        elements.m_elements.push_back(element);
    }
    if (reader.Code() != 0)
        elements.Clear();
    return reader.Code();
}

}  // namespace common
