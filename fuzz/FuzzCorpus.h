#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The seed inputs of one target: every regular file of a folder, read whole,
// in name order so that a run is the same on every machine.
struct FuzzInput {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Throws std::runtime_error when the folder cannot be read.
std::vector<FuzzInput> ReadCorpus(const std::string& folder);
