#include "morvane/app/ItemText.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLargePage = 2 * 1024 * 1024;

}  // namespace

std::shared_ptr<const ItemText> ItemText::Copy(std::string_view text)
{
    std::shared_ptr<ItemText> copy(new ItemText);
    if (text.size() < kLargePagesFrom || !copy->CopyToLargePages(text)) {
        copy->m_owned.assign(text);
        copy->m_data = copy->m_owned.c_str();
    }
    copy->m_size = text.size();
    return copy;
}

std::shared_ptr<const ItemText> ItemText::Take(std::string text)
{
    std::shared_ptr<ItemText> taken(new ItemText);
    taken->m_owned = std::move(text);
    taken->m_data = taken->m_owned.c_str();
    taken->m_size = taken->m_owned.size();
    return taken;
}

ItemText::~ItemText()
{
#if defined(__linux__)
    if (m_mapping != nullptr)
        munmap(m_mapping, m_mappingBytes);
#endif
}

bool ItemText::CopyToLargePages(std::string_view text)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large page must start at a multiple of its size: one more page of
    // room lets the text start at the first such address in the mapping.
    const size_t bytes = (text.size() + 1 + kLargePage - 1) / kLargePage * kLargePage;
    m_mappingBytes = bytes + kLargePage;
    m_mapping = mmap(nullptr, m_mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (m_mapping == MAP_FAILED) {
        m_mapping = nullptr;
        return false;
    }
    const auto start = (reinterpret_cast<uintptr_t>(m_mapping) + kLargePage - 1) / kLargePage * kLargePage;
    auto* data = reinterpret_cast<char*>(start);
    madvise(data, bytes, MADV_HUGEPAGE);  // without them, small pages as ever
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    m_data = data;
    return true;
#else
    (void)text;
    return false;
#endif
}
