#pragma once

// The console table, followed by ratios measured in the same run: a stack's
// rate against the floor it cannot beat, from two benchmarks, and the
// "ratio" counters of benchmarks that measured themselves against a floor,
// each held against its bounds. Called by the benchmark library on the
// benchmark thread only.

#include <benchmark/benchmark.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string stack;  // benchmark names as registered
        std::string floor;
    };
    // A benchmark that reports a "ratio" counter, which must lie within
    // [least, most]. A goal in seconds, when given, is shown beside it for
    // information: it holds only on the machine it was set for. A target
    // that is not required may be left out by a filter; one that ran and
    // failed is missed all the same.
    struct Target {
        std::string benchmark;
        double least = 0;
        double most = std::numeric_limits<double>::infinity();
        double goalSeconds = 0;
        bool required = true;
    };
    RatioReporter(std::vector<Pair> pairs, std::vector<Target> targets);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    // False when a target was missed, failed or not measured.
    bool TargetsMet() const { return m_met; }

private:
    void Capture(const std::string& name, const Run& run, const char* counter,
                 std::map<std::string, double>& into);
    void ReportPairs(std::ostream& out) const;
    bool ReportTarget(std::ostream& out, const Target& target) const;

    std::vector<Pair> m_pairs;
    std::vector<Target> m_targets;
    std::map<std::string, double> m_rates;    // items per second by name
    std::map<std::string, double> m_ratios;   // "ratio" counters by name
    std::map<std::string, double> m_floors;   // "floor_us" counters by name
    std::map<std::string, double> m_seconds;  // time per iteration by name
    std::set<std::string> m_failed;           // benchmarks skipped with an error
    bool m_met = false;
};
