#pragma once

#include <functional>
#include <string_view>

namespace platform {

using DebugSink = std::function<void(std::string_view)>;

// Writes a diagnostic text where a debugger would show it. By default the
// text is dropped, unless the environment variable SECS_DEBUG_OUTPUT is set
// to a value other than "0", which sends it to stderr (one line a text).
void DebugOutput(std::string_view text);

// Replaces the sink (tests capture the texts); an empty sink restores the
// default. Returns the sink that was in place. Safe on any thread.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace platform
