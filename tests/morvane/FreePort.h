#pragma once

// A loopback TCP port that was free a moment ago (bound to port 0 and let go),
// or 0 when none could be had.
int FreePort();
