/*
 * Collects the records from every trace file of one connection, splitting each line at tabs and
 * keeping fields 1 to 4. Field 0, the time, is dropped.
 */
#include "tests/kest/support/TraceFiles.h"

#include <filesystem>
#include <fstream>

#include "tests/kest/support/TempLogFolder.h"

std::vector<TraceRecord> ReadTraceRecords(const std::string& connection)
{
    std::vector<TraceRecord> records;
    std::error_code error;
    // Using the error_code form means a missing folder yields no records instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(TestLogFolder(), error)) {
        const std::string name = entry.path().filename().string();
        // "<connection>_<YYYYMMDD>.log"
        if (name.size() != connection.size() + 13 || name.rfind(connection + "_", 0) != 0)
            continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
                 start = tab + 1)
                fields.push_back(line.substr(start, tab - start));
            fields.push_back(line.substr(start));
            // Lines with fewer than five fields are skipped, and any fields beyond the fifth are
            // ignored.
            if (fields.size() >= 5)
                records.push_back({fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return records;
}
