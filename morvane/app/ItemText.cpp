#include "morvane/app/ItemText.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kLargePage = 2 * 1024 * 1024;
constexpr size_t kSmallPage = 4096;

}  // namespace

std::shared_ptr<const ItemText> ItemText::Copy(std::string_view text)
{
    std::shared_ptr<ItemText> copy(new ItemText);
    if (text.size() >= kLargePagesFrom && copy->MapLargePages(text.size())) {
        copy->CopyIn(text);
        return copy;
    }
    copy->m_owned.assign(text);
    copy->m_data = copy->m_owned.c_str();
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

std::shared_ptr<ItemText> ItemText::Reserve(size_t size)
{
    std::shared_ptr<ItemText> room(new ItemText);
    if (!room->MapLargePages(size))
        return nullptr;
    // Every page written once: the system finds and clears it now, not
    // during the copy.
    for (size_t at = 0; at < room->m_roomBytes; at += kSmallPage)
        room->m_room[at] = '\0';
    return room;
}

std::shared_ptr<const ItemText> ItemText::Fill(std::shared_ptr<ItemText> room,
                                               std::string_view text)
{
    if (room == nullptr || room->m_room == nullptr || text.size() > room->m_roomBytes)
        return Copy(text);
    room->CopyIn(text);
    return room;
}

ItemText::~ItemText()
{
#if defined(__linux__)
    if (m_mapping != nullptr)
        munmap(m_mapping, m_mappingBytes);
#endif
}

bool ItemText::MapLargePages(size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large page must start at a multiple of its size: one more page of
    // room lets the text start at the first such address in the mapping.
    const size_t bytes = (size + 1 + kLargePage - 1) / kLargePage * kLargePage;
    void* mapping = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    m_mapping = mapping;
    m_mappingBytes = bytes + kLargePage;
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(mapping) + kLargePage - 1) / kLargePage * kLargePage;
    m_room = reinterpret_cast<char*>(start);
    m_roomBytes = bytes - 1;
    madvise(m_room, bytes, MADV_HUGEPAGE);  // without them, small pages as ever
    return true;
#else
    (void)size;
    return false;
#endif
}

void ItemText::CopyIn(std::string_view text)
{
    std::memcpy(m_room, text.data(), text.size());
    m_room[text.size()] = '\0';
    m_data = m_room;
    m_size = text.size();
}
