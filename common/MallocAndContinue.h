#pragma once

// Part of the wrapper layer that only the Common library builds: the other
// deliverables have no use for it.

// An element array holding copies of `count` texts; the caller frees it
// with common_free.
char** MallocAndContinue(int count, const char* const* texts);
