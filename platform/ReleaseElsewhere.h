#pragma once

#include <functional>

namespace platform {

// Runs `release` on a thread of its own: the release of an object asked for
// from inside one of its callbacks, which must wait for the object's
// threads, the calling one among them. The threads are joined when the
// library that started them is unloaded or the process exits, so none
// outlives the code it runs. False, with nothing run, when no thread could
// be created.
bool ReleaseElsewhere(std::function<void()> release) noexcept;

}  // namespace platform
