// Item codec: item list text to SECS-II bytes and back, for a typical event
// report and for large bodies, each against its floor in the same run: the
// encoder against a plain scan of the same text (words split at blanks,
// strtoull or strtod per word, no list rules), the decoder against a plain
// formatting loop over the same values (std::to_chars per value). Bytes per
// second count body bytes; items per second count values and list entries.
//
// The table ends with each case, its floor and their ratio; the program
// exits with 2 when a case takes more than kMostRatio times its floor. The
// goals beside some cases are for information: they were set on one machine.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/AgainstFloor.h"
#include "bench/CodecSamples.h"
#include "bench/PlainFloors.h"
#include "bench/RatioReporter.h"
#include "kest/codec/ItemCodec.h"

namespace {

constexpr double kMostRatio = 3.0;

using SampleMaker = CodecSample (*)();

struct Case {
    const char* name;
    SampleMaker make;
    benchmark::TimeUnit unit;
    double encodeGoalSeconds;  // 0: none
    double decodeGoalSeconds;
};

const Case kCases[] = {
    {"EventReport1KB", EventReportSample, benchmark::kMicrosecond, 6e-6, 5e-6},
    {"Binary1MiB", Binary1MiBSample, benchmark::kMillisecond, 25e-3, 0},
    {"U4Array100k", U4ArraySample, benchmark::kMillisecond, 0, 0},
    {"U4List100k", U4ListSample, benchmark::kMillisecond, 4e-3, 3e-3},
};

std::vector<unsigned char> EncodeOrDie(const CodecSample& sample)
{
    std::vector<unsigned char> body;
    if (EncodeItemText(sample.text, body) != 0 || body.empty())
        std::abort();
    return body;
}

void Encode(benchmark::State& state, const CodecSample& sample)
{
    const std::size_t bodyBytes = EncodeOrDie(sample).size();
    RunAgainstFloor(
        state,
        [&] {
            // A fresh buffer per message, as every send has.
            std::vector<unsigned char> body;
            const int code = EncodeItemText(sample.text, body);
            benchmark::DoNotOptimize(body.data());
            return code == 0;
        },
        [&] {
            const std::vector<unsigned char> scanned = PlainScan(sample.text);
            benchmark::DoNotOptimize(scanned.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bodyBytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.elements));
    state.counters["body_bytes"] = static_cast<double>(bodyBytes);
    state.counters["text_bytes"] = static_cast<double>(sample.text.size());
}

void Decode(benchmark::State& state, const CodecSample& sample)
{
    const std::vector<unsigned char> body = EncodeOrDie(sample);
    const std::vector<PlainLeaf> leaves = CollectLeaves(body);
    RunAgainstFloor(
        state,
        [&] {
            std::string text;
            const bool illegal = DecodeMessageBody(body.data(), body.size(), text);
            benchmark::DoNotOptimize(text.data());
            return !illegal;
        },
        [&] {
            const std::string formatted = PlainFormat(leaves);
            benchmark::DoNotOptimize(formatted.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.elements));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<CodecSample> samples;
    samples.reserve(std::size(kCases));
    std::vector<RatioReporter::Target> targets;
    for (const Case& c : kCases) {
        const CodecSample& sample = samples.emplace_back(c.make());
        const std::string encode = std::string("Encode/") + c.name;
        const std::string decode = std::string("Decode/") + c.name;
        benchmark::RegisterBenchmark(encode.c_str(),
                                     [&sample](benchmark::State& s) { Encode(s, sample); })
            ->UseManualTime()->Unit(c.unit);
        benchmark::RegisterBenchmark(decode.c_str(),
                                     [&sample](benchmark::State& s) { Decode(s, sample); })
            ->UseManualTime()->Unit(c.unit);
        targets.push_back({encode, 0, kMostRatio, c.encodeGoalSeconds, false});
        targets.push_back({decode, 0, kMostRatio, c.decodeGoalSeconds, false});
    }
    RatioReporter reporter({}, targets);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.TargetsMet() ? 0 : 2;
}
