/*
 * Implements the slow user's callback: each event is logged, overlapping runs are counted, and the
 * first event matching holdOn blocks its calling thread until the test lets go.
 */
#include "tests/halvane/support/HeldCallback.h"

extern "C" int HoldingEvent(const char* eventName, const void* param1, int len1,
                            const void* param2, int len2, void* user)
{
    auto* h = static_cast<HeldCallback*>(user);
    if (h->inside.fetch_add(1) != 0)
        h->overlaps.fetch_add(1);
    const std::string entry = EventEntry(eventName, param1, len1, param2, len2);
    h->log->Note(entry);
    // rfind at position 0 is a prefix test, and exchange lets only the first matching event hold;
    // later matches pass straight through.
    if (entry.rfind(h->holdOn, 0) == 0 && !h->held.exchange(true)) {
        h->holding.store(true);
        h->entered.Set();
        h->released.Wait(HeldCallback::kHoldMs);
        h->holding.store(false);
    }
    h->inside.fetch_sub(1);
    return 0;
}

void HeldCallback::Register(CHalvaneExport* engine)
{
    engine->RegisterCallback("whenever_Receive", HoldingEvent, this);
    engine->RegisterCallback("whenever_State", HoldingEvent, this);
}
