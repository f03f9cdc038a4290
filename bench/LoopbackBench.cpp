// Loopback traffic between two Quenlet objects of this process, beside a
// plain TCP exchange of the same frames between two threads, in one run:
// synchronous S1F1/S1F2 round trips with their latency, and asynchronous
// S1F1 with the peer replying, at most kWindow unanswered. The synchronous
// runs also count the process's context switches per round trip (and of
// them, those that preempted a thread): the hand-overs between threads are
// what an HSMS stack pays beyond the plain exchange.
//
// The target is judged on Ratio/SyncInterleaved, which alternates blocks of
// plain and Quenlet round trips, so that both see the same load of the
// machine; the table ends with it and with the ratios of the separate runs.
// The program exits with 2 when the synchronous target is missed.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "bench/LatencySamples.h"
#include "bench/QuenletPair.h"
#include "bench/RatioReporter.h"
#include "bench/TcpPingPong.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kWindow = 64;
constexpr int kBatch = 1000;
constexpr int kDrainMs = 30000;
constexpr int kInterleaveBlock = 200;
constexpr double kSyncTarget = 0.40;

// Context switches of the whole process so far: all, and those where a
// thread was preempted rather than blocked.
struct Switches {
    long all;
    long preempted;
};

Switches ContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_nvcsw + usage.ru_nivcsw, usage.ru_nivcsw};
}

void ReportLatency(benchmark::State& state, LatencySamples& samples, Switches before)
{
    const Switches after = ContextSwitches();
    state.counters["p50_us"] = samples.Percentile(50);
    state.counters["p99_us"] = samples.Percentile(99);
    state.counters["switches"] = benchmark::Counter(static_cast<double>(after.all - before.all),
                                                    benchmark::Counter::kAvgIterations);
    state.counters["preempted"] = benchmark::Counter(
        static_cast<double>(after.preempted - before.preempted),
        benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void PlainSync(benchmark::State& state, TcpPingPong& plain)
{
    LatencySamples samples;
    const Switches switches = ContextSwitches();
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!plain.RoundTrip()) {
            state.SkipWithError("plain round trip failed");
            break;
        }
        samples.Add(Clock::now() - start);
    }
    ReportLatency(state, samples, switches);
}

void QuenletSync(benchmark::State& state, QuenletPair& pair)
{
    LatencySamples samples;
    const Switches switches = ContextSwitches();
    for (auto _ : state) {
        const auto start = Clock::now();
        if (pair.SendSync() != 0) {
            state.SkipWithError("synchronous send failed");
            break;
        }
        samples.Add(Clock::now() - start);
    }
    ReportLatency(state, samples, switches);
}

// One iteration is a batch of kBatch requests with at most kWindow
// unanswered, timed until the last reply is in.
void PlainWindow(benchmark::State& state, TcpPingPong& plain)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        int sent = 0;
        bool ok = true;
        for (; sent < static_cast<int>(kWindow) && ok; ++sent)
            ok = plain.SendRequest();
        for (int received = 0; received < kBatch && ok; ++received) {
            ok = plain.ReceiveReply();
            if (ok && sent < kBatch) {
                ok = plain.SendRequest();
                ++sent;
            }
        }
        if (!ok) {
            state.SkipWithError("plain exchange failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void QuenletWindow(benchmark::State& state, QuenletPair& pair)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        bool ok = true;
        for (int i = 0; i < kBatch && ok; ++i)
            ok = pair.SendAsync(kWindow) == 0;
        ok = ok && pair.WaitAllAnswered(kDrainMs);
        if (!ok) {
            state.SkipWithError("asynchronous exchange failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// One iteration: a block of plain round trips, then a block through Quenlet.
// "ratio" is the Quenlet rate over the plain rate.
void SyncInterleaved(benchmark::State& state, TcpPingPong& plain, QuenletPair& pair)
{
    std::chrono::duration<double> plainTime{0};
    std::chrono::duration<double> quenletTime{0};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kInterleaveBlock; ++i)
            if (!plain.RoundTrip())
                return state.SkipWithError("plain round trip failed");
        plainTime += Clock::now() - start;
        start = Clock::now();
        for (int i = 0; i < kInterleaveBlock; ++i)
            if (pair.SendSync() != 0)
                return state.SkipWithError("synchronous send failed");
        quenletTime += Clock::now() - start;
    }
    const double count = static_cast<double>(state.iterations() * kInterleaveBlock);
    state.counters["plain_per_second"] = count / plainTime.count();
    state.counters["quenlet_per_second"] = count / quenletTime.count();
    state.counters["ratio"] = plainTime.count() / quenletTime.count();
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<QuenletPair> pair;
    std::unique_ptr<TcpPingPong> plain;
    try {
        pair = std::make_unique<QuenletPair>();
        plain = std::make_unique<TcpPingPong>(QuenletPair::RequestBodySize(),
                                              pair->ReplyBodySize());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "loopback set-up failed: %s\n", error.what());
        return 1;
    }
    benchmark::RegisterBenchmark("Plain/SyncRoundTrip",
                                 [&](benchmark::State& s) { PlainSync(s, *plain); })
        ->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Quenlet/SyncRoundTrip",
                                 [&](benchmark::State& s) { QuenletSync(s, *pair); })
        ->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Plain/Window64",
                                 [&](benchmark::State& s) { PlainWindow(s, *plain); })
        ->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Quenlet/AsyncWindow64",
                                 [&](benchmark::State& s) { QuenletWindow(s, *pair); })
        ->UseManualTime()->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark(
        "Ratio/SyncInterleaved",
        [&](benchmark::State& s) { SyncInterleaved(s, *plain, *pair); })
        ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

    RatioReporter reporter({{"Quenlet/SyncRoundTrip", "Plain/SyncRoundTrip"},
                            {"Quenlet/AsyncWindow64", "Plain/Window64"}},
                           {{"Ratio/SyncInterleaved", kSyncTarget}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.TargetsMet() ? 0 : 2;
}
