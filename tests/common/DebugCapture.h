#pragma once

// Collects the texts written to the debugger output while it lives, so that
// tests can check them instead of printing them.

#include "platform/DebugOutput.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DebugCapture {
public:
    DebugCapture()
    {
        m_previous = platform::SetDebugSink([this](std::string_view text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.emplace_back(text);
        });
    }
    ~DebugCapture() { platform::SetDebugSink(std::move(m_previous)); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_mutex;  // guards m_texts
    std::vector<std::string> m_texts;
    platform::DebugSink m_previous;
};
