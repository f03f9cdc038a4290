#pragma once

// Times one case against its floor in the same iterations: each iteration
// runs the case once, then the floor once, so both see the same load of a
// shared machine. The benchmark's time is the case's (register it with
// UseManualTime); the counter "floor_us" is the floor's time per iteration
// and "ratio" the case's time over the floor's, which RatioReporter holds
// against a bound.

#include <benchmark/benchmark.h>

#include <chrono>

// `runCase` returns false when the case failed; the floor cannot fail.
template <typename Case, typename Floor>
void RunAgainstFloor(benchmark::State& state, Case&& runCase, Floor&& runFloor)
{
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> caseTime{0};
    std::chrono::duration<double> floorTime{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool ok = runCase();
        const auto between = Clock::now();
        runFloor();
        const auto end = Clock::now();
        if (!ok) {
            state.SkipWithError("the case failed");
            return;
        }
        caseTime += between - start;
        floorTime += end - between;
        state.SetIterationTime(std::chrono::duration<double>(between - start).count());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorTime.count() * 1e6 / iterations;
    state.counters["ratio"] = floorTime.count() > 0 ? caseTime.count() / floorTime.count() : 0;
}
