// Item codec: item list text to SECS-II bytes and back, for a typical event
// report and for large bodies. Bytes per second count body bytes; items per
// second count values and list entries.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/CodecSamples.h"
#include "kest/codec/ItemCodec.h"

namespace {

using SampleMaker = CodecSample (*)();

std::vector<unsigned char> EncodeOrDie(const CodecSample& sample)
{
    std::vector<unsigned char> body;
    if (EncodeItemText(sample.text, body) != 0 || body.empty())
        std::abort();
    return body;
}

void Encode(benchmark::State& state, SampleMaker make)
{
    const CodecSample sample = make();
    const std::size_t bodyBytes = EncodeOrDie(sample).size();
    for (auto _ : state) {
        // A fresh buffer per message, as every send has.
        std::vector<unsigned char> body;
        const int code = EncodeItemText(sample.text, body);
        benchmark::DoNotOptimize(body.data());
        if (code != 0) {
            state.SkipWithError("encoding failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.elements));
    state.counters["body_bytes"] = static_cast<double>(bodyBytes);
    state.counters["text_bytes"] = static_cast<double>(sample.text.size());
}

void Decode(benchmark::State& state, SampleMaker make)
{
    const CodecSample sample = make();
    const std::vector<unsigned char> body = EncodeOrDie(sample);
    for (auto _ : state) {
        std::string text;
        const bool illegal = DecodeMessageBody(body.data(), body.size(), text);
        benchmark::DoNotOptimize(text.data());
        if (illegal) {
            state.SkipWithError("decoding failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.elements));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

}  // namespace

BENCHMARK_CAPTURE(Encode, EventReport1KB, EventReportSample)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decode, EventReport1KB, EventReportSample)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encode, Binary1MiB, Binary1MiBSample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Binary1MiB, Binary1MiBSample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, U4Array100k, U4ArraySample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, U4Array100k, U4ArraySample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, U4List100k, U4ListSample)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, U4List100k, U4ListSample)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
