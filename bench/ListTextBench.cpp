// List text: split and join of a 10000-element list through the wrapper
// layer and libCommon.so, as every deliverable calls them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/wrapper/CommonWrapper.h"

namespace {

constexpr int kElements = 10000;

// Plain words, elements that need braces and one that needs backslashes,
// in the mix item list text has.
std::vector<std::string> Elements()
{
    std::vector<std::string> elements;
    elements.reserve(kElements);
    for (int i = 0; i < kElements; ++i) {
        switch (i % 4) {
        case 0: elements.push_back(std::to_string(i * 7919)); break;
        case 1: elements.push_back("U4 " + std::to_string(i)); break;
        case 2: elements.push_back("A {lot " + std::to_string(i) + " wafer 25}"); break;
        default: elements.push_back("x}" + std::to_string(i)); break;
        }
    }
    return elements;
}

void Split(benchmark::State& state)
{
    const std::string text = ListJoin(Elements());
    std::vector<std::string> parts;
    for (auto _ : state) {
        if (ListSplit(text, parts) != 0 || parts.size() != kElements) {
            state.SkipWithError("split failed");
            break;
        }
        benchmark::DoNotOptimize(parts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kElements));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

void Join(benchmark::State& state)
{
    const std::vector<std::string> elements = Elements();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = ListJoin(elements);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kElements));
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(Split)->Name("ListSplit/10000")->Unit(benchmark::kMicrosecond);
BENCHMARK(Join)->Name("ListJoin/10000")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
