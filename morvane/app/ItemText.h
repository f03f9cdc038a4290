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
    // Copies into an anonymous mapping of large pages; false when none.
    bool CopyToLargePages(std::string_view text);

    std::string m_owned;          // the text, unless it is in the mapping
    void* m_mapping = nullptr;    // the mapping holding the text, or null
    size_t m_mappingBytes = 0;
    const char* m_data = "";
    size_t m_size = 0;
};
