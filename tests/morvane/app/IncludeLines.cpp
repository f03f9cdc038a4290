/*
 * Finds include lines in the C++ sources below a folder and reports, as "path:line", those whose
 * header a predicate picks. IncludedHeader takes the header name with a regex, and IncludesPicked
 * walks the folder, keeps .h, .cpp and .hpp files, and counts them.
 */
#include "IncludeLines.h"

#include <filesystem>
#include <fstream>
#include <regex>

std::string IncludedHeader(const std::string& line)
{
    // Allows white space before and after '#' and takes the text up to the first '>' or '"'; any
    // other line yields an empty string.
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]*)[>"])");
    std::smatch match;
    return std::regex_search(line, match, include) ? match[1].str() : std::string();
}

std::vector<std::string> IncludesPicked(const std::string& folder,
                                        const std::function<bool(const std::string&)>& pick,
                                        size_t* sources)
{
    namespace fs = std::filesystem;
    *sources = 0;
    std::vector<std::string> picked;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".h" && extension != ".cpp" && extension != ".hpp"))
            continue;
        ++*sources;
        std::ifstream file(entry.path());
        std::string line;
        // Lines count from 1. pick also sees the empty string of every line that is no include.
        for (int number = 1; std::getline(file, line); ++number) {
            if (pick(IncludedHeader(line)))
                picked.push_back(entry.path().string() + ":" + std::to_string(number));
        }
    }
    return picked;
}
