#pragma once

#include <string>
#include <string_view>

// One log file open for appending; closed with the object.
class CLogFile {
public:
    explicit CLogFile(const std::string& path);
    ~CLogFile();
    CLogFile(CLogFile&& other) noexcept;
    CLogFile& operator=(CLogFile&& other) noexcept;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Writes the whole text at the end of the file, in one write where the
    // system allows, so lines of concurrent writers stay whole.
    bool Append(std::string_view text);

private:
    int m_fd;
};
