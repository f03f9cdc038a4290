#pragma once

#include <memory>
#include <optional>
#include <string>

// A text that never changes once made, shared by its copies: the display
// text of a message of megabytes goes to the log, the history and a worker
// thread without being copied (a copy of that size holds a thread for a
// good part of a second). Empty (no text) or a text; compares by the text.
// Any thread: copies may live on several at once.
class SharedText
{
public:
    SharedText() = default;
    SharedText(std::nullopt_t) {}  // NOLINT: as an empty std::optional
    SharedText(std::string text)   // NOLINT: made from the text it holds
        : m_text(std::make_shared<const std::string>(std::move(text)))
    {
    }

    explicit operator bool() const { return m_text != nullptr; }
    bool has_value() const { return m_text != nullptr; }
    const std::string& operator*() const { return *m_text; }
    const std::string* operator->() const { return m_text.get(); }
    void reset() { m_text.reset(); }

    bool operator==(const SharedText& other) const
    {
        if (!m_text || !other.m_text)
            return m_text == other.m_text;
        return m_text == other.m_text || *m_text == *other.m_text;
    }

private:
    std::shared_ptr<const std::string> m_text;
};
