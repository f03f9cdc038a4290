#pragma once

// Marks a plain C entry point that a library exports. Each library's version
// script still decides what is visible; this only keeps the name unmangled
// and out of the hidden-by-default set.
#define SECS_EXPORT extern "C" __attribute__((visibility("default")))
