/*
 * Gives each test its own folder, made by mkdtemp under the system temporary folder and removed
 * with all its contents by the destructor. Entries and Lines read back what the code under test
 * wrote. Copying is deleted so that only one object removes the folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X's in place, so it needs the string's writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "tracelog-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder";
        m_path = pattern;
    }
    ~TempFolder()
    {
        // The error_code form keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Names of the entries of a folder below this one (or of this one), sorted.
    std::vector<std::string> Entries(const std::filesystem::path& folder) const
    {
        std::vector<std::string> names;
        // With the error_code form, a missing folder yields no entries instead of an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> Lines(const std::filesystem::path& file)
    {
        // Binary mode keeps the bytes as written, and getline drops each '\n'.
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path m_path;
};
