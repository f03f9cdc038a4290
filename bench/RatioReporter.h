#pragma once

// The console table, followed by ratios measured in the same run: a stack's
// rate against the floor it cannot beat, from two benchmarks, and the
// "ratio" counter of one benchmark that measured both itself, which is
// held against a target. Called by the benchmark library on the benchmark
// thread only.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string stack;  // benchmark names as registered
        std::string floor;
    };
    struct Target {
        std::string benchmark;  // reports a "ratio" counter
        double least;
    };
    RatioReporter(std::vector<Pair> pairs, Target target);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    // False when the target was missed or not measured.
    bool TargetsMet() const { return m_met; }

private:
    void Capture(const std::string& name, const Run& run, const char* counter,
                 std::map<std::string, double>& into);

    std::vector<Pair> m_pairs;
    Target m_target;
    std::map<std::string, double> m_rates;   // items per second by name
    std::map<std::string, double> m_ratios;  // "ratio" counters by name
    bool m_met = false;
};
