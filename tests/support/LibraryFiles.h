#pragma once

// The built libraries as files, for the tests of each library: where they
// are, the names they export, and copies of some of them in a folder of
// their own.

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <system_error>

// The folder of the running test program, where every library is built.
inline std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The names a library exports, as `nm -D --defined-only` lists them; empty
// when nm cannot be run.
inline std::set<std::string> DefinedDynamicSymbols(const std::filesystem::path& library)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + library.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    pclose(pipe);
    return names;
}

// A new folder under /tmp holding copies of these built libraries and
// nothing else, so that a library loaded from there finds only them beside
// it; removed with the object.
class LibraryCopies {
public:
    explicit LibraryCopies(std::initializer_list<const char*> libraries)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "libraries-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        std::error_code error;
        for (const char* library : libraries) {
            if (!std::filesystem::copy_file(ProgramFolder() / library, m_folder / library, error)) {
                m_copied = false;
                return;
            }
        }
        m_copied = true;
    }
    ~LibraryCopies()
    {
        std::error_code error;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, error);
    }
    LibraryCopies(const LibraryCopies&) = delete;
    LibraryCopies& operator=(const LibraryCopies&) = delete;

    // False when the folder or a copy could not be made.
    bool Made() const { return m_copied; }
    std::filesystem::path operator/(const char* library) const { return m_folder / library; }

private:
    std::filesystem::path m_folder;
    bool m_copied = false;
};
