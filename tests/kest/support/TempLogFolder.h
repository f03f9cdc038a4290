#pragma once

#include <string>

// Every test program that loads Kest points the trace folder (SECS_LOG_DIR)
// at a fresh temporary folder before any test runs, and removes it at the
// end; no test writes trace files anywhere else.
std::string TestLogFolder();
