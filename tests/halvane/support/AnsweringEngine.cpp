/*
 * Connects an engine to two callbacks. ReplyToPrimary logs every receive event and answers each
 * odd-numbered function with the next function and the same body, using the Replier as its user
 * data. RecordEvent logs state events into the same log.
 */
#include "tests/halvane/support/AnsweringEngine.h"

#include <cstring>

namespace {

extern "C" int ReplyToPrimary(const char* name, const void* p1, int l1, const void* p2, int l2,
                              void* user)
{
    auto* r = static_cast<AnsweringEngine::Replier*>(user);
    RecordEvent(name, p1, l1, p2, l2, r->log);
    if (std::strcmp(name, "whenever_Receive") == 0) {
        HSMS_MSG_HEAD head;
        std::memcpy(&head, p1, sizeof(head));
        // Only odd functions are answered, so replies that arrive here get no answer. The received
        // head is reused, so the reply keeps its system bytes and device id and differs only in
        // function, e.g. S6F11 becomes S6F12.
        if (head.function % 2 == 1) {
            head.function = static_cast<uint8_t>(head.function + 1);
            r->engine->SendReply(head, p2, l2);
        }
    }
    return 0;
}

}  // namespace

AnsweringEngine::AnsweringEngine()
{
    // The engine exists only now: the replier is the older member.
    replier.engine = e.engine;
    replier.log = e.log.get();
    e.engine->RegisterCallback("whenever_Receive", ReplyToPrimary, &replier);
    e.engine->RegisterCallback("whenever_State", RecordEvent, e.log.get());
}
