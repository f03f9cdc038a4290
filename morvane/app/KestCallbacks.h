#pragma once

// Kest's two callbacks. `user` is the CMessageTreeWindow they report to; each
// delivers its event (WM_SECS_RECEIVE, WM_SECS_STATE) with param1 and param2
// to the window thread and waits until it was handled. Any other event name,
// or a null user, is ignored.
// Called by Kest on engine threads, transport threads or a releasing thread.
void KestReceiveCallback(const char* eventName, void* param1, void* param2, void* user);
void KestStateCallback(const char* eventName, void* param1, void* param2, void* user);
