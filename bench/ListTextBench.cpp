// List text and SML display text through the wrapper layer and
// libCommon.so, as every deliverable calls them, each against its floor in
// the same run: split against splitting the same text at blanks, join
// against plain concatenation, the SML converter against copying the words
// of the same text, and the breaking of a display text's long line into
// the log's short lines against copying the same text with a line break
// every hundred characters (within kMostBreakRatio).
//
// The table ends with each case, its floor and their ratio; the program
// exits with 2 when a case takes more than its bound times its floor
// (kMostRatio; kMostBreakRatio for breaking long lines).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/AgainstFloor.h"
#include "bench/CodecSamples.h"
#include "bench/PlainFloors.h"
#include "bench/RatioReporter.h"
#include "common/CommonExports.h"
#include "common/wrapper/CommonWrapper.h"
#include "kest/codec/ItemCodec.h"
#include "morvane/app/LongLines.h"

namespace {

constexpr double kMostRatio = 3.0;
// Breaking looks at each unit of a piece for its blank and hands on five
// parts per piece; a search back to the line's start, as it once did, took
// thousands of times the copy on 4 MiB.
constexpr double kMostBreakRatio = 12.0;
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
    std::vector<std::string> words;
    RunAgainstFloor(
        state,
        [&] {
            const bool ok = ListSplit(text, parts) == 0 && parts.size() == kElements;
            benchmark::DoNotOptimize(parts.data());
            return ok;
        },
        [&] {
            PlainSplit(text, words);
            benchmark::DoNotOptimize(words.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kElements));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}

void Join(benchmark::State& state)
{
    const std::vector<std::string> elements = Elements();
    std::size_t bytes = 0;
    RunAgainstFloor(
        state,
        [&] {
            const std::string text = ListJoin(elements);
            bytes = text.size();
            benchmark::DoNotOptimize(text.data());
            return true;
        },
        [&] {
            const std::string joined = PlainJoin(elements);
            benchmark::DoNotOptimize(joined.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kElements));
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

// The received item text of a sample, as the simulator converts it.
std::string Received(const CodecSample& sample)
{
    std::vector<unsigned char> body;
    std::string text;
    if (EncodeItemText(sample.text, body) != 0 || DecodeMessageBody(body.data(), body.size(), text))
        std::abort();
    return text;
}

void Sml(benchmark::State& state, const CodecSample& sample)
{
    RunAgainstFloor(
        state,
        [&] {
            char* display = nullptr;
            common_switchSemiSML(sample.text.c_str(), &display);
            const bool ok = display != nullptr && display[0] == '<';
            benchmark::DoNotOptimize(display);
            common_free(display);
            return ok;
        },
        [&] {
            const std::string words = PlainCopyWords(sample.text);
            benchmark::DoNotOptimize(words.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.text.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sample.elements));
    state.counters["text_bytes"] = static_cast<double>(sample.text.size());
}

// A display text of one line of `units` UTF-16 units made of `word`.
std::u16string OneLine(std::u16string_view word, size_t units)
{
    std::u16string line = u"<A[0] ";
    while (!word.empty() && line.size() < units)
        line += word;
    return line + u" >";
}

// The line broken as the log shows it, against a copy of the same text with
// a line break and a tab every LongLines::kPiece units: linear, whatever the
// blanks of the line.
void Break(benchmark::State& state, const std::u16string& text)
{
    RunAgainstFloor(
        state,
        [&] {
            const std::u16string broken = LongLines::Break(text);
            benchmark::DoNotOptimize(broken.data());
            return broken.size() > text.size();
        },
        [&] {
            std::u16string copy;
            copy.reserve(text.size() + text.size() / LongLines::kPiece * 2 + 2);
            for (size_t at = 0; at < text.size(); at += LongLines::kPiece) {
                copy.append(text, at, LongLines::kPiece);
                copy += u"\n\t";
            }
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    state.counters["text_units"] = static_cast<double>(text.size());
}

struct SmlCase {
    const char* name;
    CodecSample sample;
    benchmark::TimeUnit unit;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const CodecSample eventReport = EventReportSample();
    const CodecSample u4List = U4ListSample();
    const std::vector<SmlCase> smlCases = {
        {"Sml/EventReport1KB", eventReport, benchmark::kMicrosecond},
        {"Sml/ReceivedEventReport1KB", {Received(eventReport), eventReport.elements},
         benchmark::kMicrosecond},
        {"Sml/U4Array100k", U4ArraySample(), benchmark::kMillisecond},
        {"Sml/U4List100k", u4List, benchmark::kMillisecond},
        {"Sml/ReceivedU4List100k", {Received(u4List), u4List.elements}, benchmark::kMillisecond},
    };

    std::vector<RatioReporter::Target> targets;
    auto add = [&](const char* name, auto run, benchmark::TimeUnit unit,
                   double most = kMostRatio) {
        benchmark::RegisterBenchmark(name, run)->UseManualTime()->Unit(unit);
        targets.push_back({name, 0, most, 0, false});
    };
    add("ListSplit/10000", Split, benchmark::kMicrosecond);
    add("ListJoin/10000", Join, benchmark::kMicrosecond);
    for (const SmlCase& c : smlCases)
        add(c.name, [&c](benchmark::State& s) { Sml(s, c.sample); }, c.unit);
    constexpr size_t kLineUnits = 4u << 20;
    const struct
    {
        const char* name;
        std::u16string text;
    } breakCases[] = {
        {"Break/Blanks4MiB", OneLine(u" 0x5A", kLineUnits)},
        {"Break/OneLetter4MiB", OneLine(u"x", kLineUnits)},
        {"Break/OutsideTheBmp4MiB", OneLine(u"\U0001F600", kLineUnits)},
    };
    for (const auto& c : breakCases)
        add(c.name, [&c](benchmark::State& s) { Break(s, c.text); }, benchmark::kMillisecond,
            kMostBreakRatio);

    RatioReporter reporter({}, targets);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.TargetsMet() ? 0 : 2;
}
