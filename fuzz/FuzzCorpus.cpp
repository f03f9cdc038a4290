/*
 * Loads each regular file in a folder as a named byte vector, sorted by file name so that seeds
 * come in the same order wherever they are read.
 */
#include "FuzzCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::vector<FuzzInput> ReadCorpus(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<FuzzInput> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Subdirectories and other non-regular entries are skipped, not descended into.
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read " + entry.path().string());
        FuzzInput input;
        input.name = entry.path().filename().string();
        input.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        inputs.push_back(std::move(input));
    }
    // The directory iterator's order is unspecified, so sorting makes it repeatable.
    std::sort(inputs.begin(), inputs.end(),
              [](const FuzzInput& a, const FuzzInput& b) { return a.name < b.name; });
    return inputs;
}
