/*
 * Extends the benchmark library's console reporter. Each batch of runs is printed as usual; then
 * ReportRuns files every benchmark's rate, "ratio", "floor_us" and time per iteration by function
 * name, and records which ones failed. Finalize, called once after all runs, prints each pair's
 * stack-against-floor rate and checks every target against its bounds. It leaves the overall
 * verdict in m_met for TargetsMet.
 */
#include "bench/RatioReporter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

namespace {

// A time in seconds as the table shows it: in the largest unit that keeps
// it at 1 or more.
std::string Duration(double seconds)
{
    // For example, 0.0025 s is shown as "2.50 ms" and 0.00002 s as "20.00 us".
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

}  // namespace

// Colours only on a terminal, as the library's own reporter does.
RatioReporter::RatioReporter(std::vector<Pair> pairs, std::vector<Target> targets)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
      m_pairs(std::move(pairs)),
      m_targets(std::move(targets))
{
}

// With repetitions the median stands for the benchmark, else its one run.
void RatioReporter::Capture(const std::string& name, const Run& run, const char* counter,
                            std::map<std::string, double>& into)
{
    // A benchmark without the counter leaves the map untouched, so a target on it reports not
    // measured.
    const auto value = run.counters.find(counter);
    if (value == run.counters.end())
        return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Single runs always overwrite. With repetitions, the first repetition's value stands until
    // the median arrives: with values 100, 110 and 105 and a median of 105, the map holds 100,
    // then 105.
    if (median || into.count(name) == 0 || run.repetitions <= 1)
        into[name] = value->second.value;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            m_failed.insert(run.run_name.function_name);
            continue;
        }
        // Mean and standard deviation aggregates are dropped, so only the median of a repeated
        // benchmark reaches the maps.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            continue;
        const std::string name = run.run_name.function_name;
        Capture(name, run, "items_per_second", m_rates);
        Capture(name, run, "ratio", m_ratios);
        Capture(name, run, "floor_us", m_floors);
        const bool median = run.run_type == Run::RT_Aggregate;
        // Adjusted real time is per iteration in the run's time unit, and dividing by the unit's
        // multiplier gives seconds: 2.5 in milliseconds is 2.5 / 1e3 = 0.0025 s.
        if (median || m_seconds.count(name) == 0 || run.repetitions <= 1)
            m_seconds[name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void RatioReporter::ReportPairs(std::ostream& out) const
{
    char line[256];
    for (const Pair& pair : m_pairs) {
        const auto stack = m_rates.find(pair.stack);
        const auto floor = m_rates.find(pair.floor);
        // A floor rate of zero or less would leave no ratio to compute, so it is reported as not
        // measured.
        if (stack == m_rates.end() || floor == m_rates.end() || floor->second <= 0) {
            out << pair.stack << " / " << pair.floor << ": not measured\n";
            continue;
        }
        // With 80000/s for the stack and 100000/s for the floor, the ratio printed is 80.0%.
        std::snprintf(line, sizeof line, "%-24s %9.0f/s  %-20s %9.0f/s  ratio %5.1f%%\n",
                      pair.stack.c_str(), stack->second, pair.floor.c_str(), floor->second,
                      100.0 * stack->second / floor->second);
        out << line;
    }
}

// A target with an upper bound is a time against its floor, shown as a
// factor; one with only a lower bound is a rate against its floor, shown in
// per cent.
bool RatioReporter::ReportTarget(std::ostream& out, const Target& target) const
{
    if (m_failed.count(target.benchmark) != 0) {
        out << target.benchmark << ": failed, target missed\n";
        return false;
    }
    const auto ratio = m_ratios.find(target.benchmark);
    if (ratio == m_ratios.end()) {
        if (!target.required) {
            out << target.benchmark << ": not measured\n";
            return true;
        }
        out << target.benchmark << ": not measured, target missed\n";
        return false;
    }
    const bool met = ratio->second >= target.least && ratio->second <= target.most;
    char line[256];
    if (std::isfinite(target.most)) {
        const auto floor = m_floors.find(target.benchmark);
        const auto seconds = m_seconds.find(target.benchmark);
        const double floorSeconds = floor == m_floors.end() ? 0 : floor->second * 1e-6;
        const double caseSeconds = seconds == m_seconds.end() ? 0 : seconds->second;
        std::snprintf(line, sizeof line, "%-28s %10s  floor %10s  ratio %5.2f  (at most %.1f: %s)",
                      target.benchmark.c_str(), Duration(caseSeconds).c_str(),
                      Duration(floorSeconds).c_str(), ratio->second, target.most,
                      met ? "met" : "MISSED");
        out << line;
        // The goal is printed only and does not change what this returns.
        if (target.goalSeconds > 0)
            out << "  goal <= " << Duration(target.goalSeconds) << ": "
                << (caseSeconds <= target.goalSeconds ? "met" : "missed");
        out << "\n";
    } else {
        // A ratio of 0.85 against a least of 0.9 prints 85.0% with target 90% and MISSED.
        std::snprintf(line, sizeof line, "%-24s ratio %5.1f%%  (target %.0f%%: %s)\n",
                      target.benchmark.c_str(), 100.0 * ratio->second, 100.0 * target.least,
                      met ? "met" : "MISSED");
        out << line;
    }
    return met;
}

void RatioReporter::Finalize()
{
    std::ostream& out = GetOutputStream();
    out << "\n";
    ReportPairs(out);
    m_met = true;
    for (const Target& target : m_targets)
        m_met &= ReportTarget(out, target);
    ConsoleReporter::Finalize();
}
