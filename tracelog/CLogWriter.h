#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "tracelog/CLogFile.h"

// Writes trace records as lines into one file per connection per day in the
// log folder.
//
// Any thread may call any operation at any time. m_lock guards m_folder and
// m_files; a record's fields are formatted before the lock is taken, its
// time is taken under it, so each file's lines stay in time order.
class CLogWriter {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit CLogWriter(Clock clock = [] { return std::chrono::system_clock::now(); });

    // Uses the folder (the environment's when empty) and creates it. True
    // when it is ready.
    bool Init(const std::string& folder = {});

    // Closes every file and forgets the folder; the next record reads the
    // environment again.
    void Release();

    bool Write(std::string_view connection, std::string_view category, std::string_view subtitle,
               const void* data, size_t length);

    std::string Folder() const;

private:
    struct OpenFile {
        int date;
        CLogFile file;
    };
    // A generous bound on open files, for peers that change names often.
    static constexpr size_t kMaxOpenFiles = 32;

    bool InitLocked(const std::string& folder);
    CLogFile* FileFor(const std::string& connection, int date);

    const Clock m_clock;
    mutable std::mutex m_lock;
    std::string m_folder;
    std::map<std::string, OpenFile> m_files;  // by safe connection name
};
