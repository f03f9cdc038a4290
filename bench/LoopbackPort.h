#pragma once

// A TCP port on 127.0.0.1 that was free a moment ago: bound to port 0, read
// back, closed. Returns 0 when no socket could be bound.
int FreeLoopbackPort();
