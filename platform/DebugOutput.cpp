/*
 * One process-wide sink, held behind a mutex, receives each text; with none set, an environment
 * switch read once decides between stderr and nothing.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

struct SinkHolder {
    std::mutex mutex;  // guards sink
    DebugSink sink;
};

SinkHolder& Holder()
{
    static SinkHolder holder;
    return holder;
}

bool DefaultToStderr()
{
    static const bool enabled = [] {
        const char* value = std::getenv("SECS_DEBUG_OUTPUT");
        // Read only on first use, so later changes to the variable are not seen; unset, empty or
        // "0" means off.
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

}  // namespace

void DebugOutput(std::string_view text)
{
    SinkHolder& holder = Holder();
    DebugSink sink;
    {
        std::lock_guard<std::mutex> lock(holder.mutex);
        // Copied under the lock and called outside it, so a sink that calls SetDebugSink or
        // DebugOutput does not deadlock.
        sink = holder.sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    if (DefaultToStderr())
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

DebugSink SetDebugSink(DebugSink sink)
{
    SinkHolder& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    DebugSink previous = std::move(holder.sink);
    holder.sink = std::move(sink);
    return previous;
}

}  // namespace platform
