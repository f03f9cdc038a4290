/*
 * Builds a passive real engine whose callbacks go to a HeldCallback, and drops the listen report
 * from what the user heard.
 */
#include "tests/halvane/support/HeldEngine.h"

HeldEngine::HeldEngine(const std::string& holdOn) : held(log.get(), holdOn)
{
    held.Register(e.engine);
    port = e.StartPassiveOnFreePort();
}

std::vector<std::string> HeldEngine::Heard() const
{
    std::vector<std::string> heard;
    for (const std::string& entry : log->Timeline()) {
        if (entry != "state state_Listen")
            heard.push_back(entry);
    }
    return heard;
}
