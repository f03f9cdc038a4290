#pragma once

#include <cstddef>

// Blocks of kMappedBlock bytes or more get pages of their own, which go back
// to the system as soon as the block is freed. The C library raises that
// bound by itself as large blocks are freed and then serves the next ones
// from its heaps, where the megabytes a large message passes through (its
// item text, its display text, the log's and the history's copies as they
// are made) stay with the process, scattered between small blocks that
// keep them from being handed back: a message of 8 MiB left the process
// several times its size larger than it needs. Called once, at start-up.
inline constexpr size_t kMappedBlock = 256 * 1024;
void MapLargeBlocks();
