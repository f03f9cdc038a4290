/*
 * Hands Kest's two callbacks to the message tree window: each passes its expected event name and
 * window message to one filter, which delivers both parameters only on a match.
 */
#include "morvane/app/KestCallbacks.h"

#include <cstring>

#include "morvane/app/CMessageTreeWindow.h"
#include "morvane/app/MorvaneIds.h"

namespace {

void DeliverIfNamed(const char* eventName, const char* expected, int event, void* param1,
                    void* param2, void* user)
{
    // A null name, a null window or any other event name returns without touching the window.
    if (eventName == nullptr || user == nullptr || std::strcmp(eventName, expected) != 0)
        return;
    static_cast<CMessageTreeWindow*>(user)->Deliver(event, param1, param2);
}

}  // namespace

void KestReceiveCallback(const char* eventName, void* param1, void* param2, void* user)
{
    DeliverIfNamed(eventName, "whenever_Receive", WM_SECS_RECEIVE, param1, param2, user);
}

void KestStateCallback(const char* eventName, void* param1, void* param2, void* user)
{
    DeliverIfNamed(eventName, "whenever_State", WM_SECS_STATE, param1, param2, user);
}
