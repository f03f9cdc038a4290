#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The item text of a message being sent, shared by the send worker that
// hands it to Kest and the worker that makes its display text, while the
// library's own text may change. It never changes once made.
//
// Copied from the library, a text of megabytes goes into memory of large
// pages where the system offers them: a copy into fresh pages of 4 KiB takes
// a page fault for each, a good part of a second on the window thread for
// the tens of megabytes of a large item text. Any thread once made.
class ItemText
{
public:
    // A copy of the text.
    static std::shared_ptr<const ItemText> Copy(std::string_view text);
    // Room for a text of up to `size` bytes, its memory in place already:
    // made on a worker, it leaves the window thread only the copy to do.
    static std::shared_ptr<ItemText> Reserve(size_t size);
    // The text copied into the room when it fits there, else a copy of its
    // own (also without room).
    static std::shared_ptr<const ItemText> Fill(std::shared_ptr<ItemText> room,
                                                std::string_view text);
    // The text itself, taken over without a copy.
    static std::shared_ptr<const ItemText> Take(std::string text);

    ~ItemText();
    ItemText(const ItemText&) = delete;
    ItemText& operator=(const ItemText&) = delete;

    // Zero-terminated.
    const char* c_str() const { return m_data; }
    size_t size() const { return m_size; }
    std::string_view View() const { return {m_data, m_size}; }

    // Texts of at least this many bytes are copied into large pages.
    static constexpr size_t kLargePagesFrom = 2 * 1024 * 1024;

private:
    ItemText() = default;
    // An anonymous mapping of large pages for `size` bytes and a zero;
    // false when there is none.
    bool MapLargePages(size_t size);
    // Copies the text into the room (it fits).
    void CopyIn(std::string_view text);

    std::string m_owned;          // the text, unless it is in the mapping
    void* m_mapping = nullptr;    // the mapping, or null
    size_t m_mappingBytes = 0;
    char* m_room = nullptr;       // where the text goes in the mapping
    size_t m_roomBytes = 0;       // the most bytes of text it takes
    const char* m_data = "";
    size_t m_size = 0;
};
