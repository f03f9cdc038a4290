/*
 * Gives each test a new, uniquely named folder under TMPDIR, or under /tmp when TMPDIR is unset or
 * empty, and deletes it with all its contents when the object goes. The helpers list the folder's
 * entries and write or read whole files as raw bytes, throwing std::runtime_error on failure.
 */
#include "TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-test-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in the buffer in place, so m_path receives the name
    // that was actually created.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no set order.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state is checked after the write, so a failed open and a failed write both
    // throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Binary mode and reading to end-of-file return the bytes exactly as stored.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
