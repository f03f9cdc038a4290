#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "FuzzCorpus.h"

// Makes inputs for the ordinary-build run of a fuzz target: a seed from the
// corpus with a few random edits (or, now and then, random bytes), from a
// fixed seed so that every run feeds the same inputs. Inserted bytes are
// mostly taken from the seeds themselves, which keeps text targets in their
// own alphabet; four-byte edits write lengths at the edges that frame and
// item headers care about.
class FuzzMutator {
public:
    FuzzMutator(const std::vector<FuzzInput>& corpus, uint32_t seed, size_t maxSize = 8192);

    std::vector<uint8_t> Next();

private:
    void Mutate(std::vector<uint8_t>& bytes);
    void MutateOnce(std::vector<uint8_t>& bytes);
    uint8_t SomeByte();
    size_t Below(size_t n);  // 0 when n is 0

    const std::vector<FuzzInput>& m_corpus;
    std::mt19937 m_random;
    const size_t m_maxSize;
};
