// Runs one fuzz target as an ordinary test: its seed corpus first, then
// generated inputs from a fixed seed.
//   fuzz_<target> <corpus folder> [count] [seed]
// Any finding aborts (sanitizers and FUZZ_CHECK), which fails the test.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "FuzzCorpus.h"
#include "FuzzMutator.h"
#include "FuzzTarget.h"

namespace {

// As libFuzzer does, an empty input still comes with a valid address.
void Run(const std::vector<uint8_t>& bytes)
{
    static const uint8_t kNothing = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [count] [seed]\n", argv[0]);
        return 2;
    }
    const unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4000;
    const auto seed = static_cast<uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1);
    try {
        const std::vector<FuzzInput> corpus = ReadCorpus(argv[1]);
        if (corpus.empty()) {
            std::fprintf(stderr, "no seed inputs in %s\n", argv[1]);
            return 2;
        }
        for (const FuzzInput& input : corpus)
            Run(input.bytes);
        FuzzMutator mutator(corpus, seed);
        for (unsigned long i = 0; i < count; ++i)
            Run(mutator.Next());
        std::printf("%zu seed inputs and %lu generated inputs (seed %u) ran clean\n",
                    corpus.size(), count, static_cast<unsigned>(seed));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
