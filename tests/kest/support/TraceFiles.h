#pragma once

#include <string>
#include <vector>

// One line of a trace file: time, connection, category, subtitle and data,
// tab-separated.
struct TraceRecord {
    std::string connection;
    std::string category;
    std::string subtitle;
    std::string data;
};

// Every record of the trace files of one connection in the test's trace
// folder (TestLogFolder).
std::vector<TraceRecord> ReadTraceRecords(const std::string& connection);
