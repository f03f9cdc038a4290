#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "morvane/app/SharedText.h"

// A SharedText still being made on a worker thread: the display text of a
// message of megabytes sent from the window, which would hold the window for
// a good part of a second. Empty (nothing made) or a making; copies share
// the making, and the last copy to go waits for the worker to end, so no
// worker outlives every reader of its text. Compares by the making.
// Any thread; Get waits for the worker, so the window thread reads the text
// only once IsReady.
class SharedTextFuture
{
public:
    SharedTextFuture() = default;

    // Runs `make` on a worker thread of its own.
    static SharedTextFuture Start(std::function<std::string()> make)
    {
        SharedTextFuture later;
        later.m_making = std::make_shared<const std::shared_future<SharedText>>(
            std::async(std::launch::async, [make = std::move(make)] { return SharedText(make()); })
                .share());
        return later;
    }

    explicit operator bool() const { return m_making != nullptr; }
    bool IsReady() const
    {
        return m_making->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // The text, once made.
    const SharedText& Get() const { return m_making->get(); }

    bool operator==(const SharedTextFuture& other) const { return m_making == other.m_making; }

private:
    std::shared_ptr<const std::shared_future<SharedText>> m_making;
};
