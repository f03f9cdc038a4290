#include "bench/RatioReporter.h"

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <utility>

// Colours only on a terminal, as the library's own reporter does.
RatioReporter::RatioReporter(std::vector<Pair> pairs, Target target)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
      m_pairs(std::move(pairs)),
      m_target(std::move(target))
{
}

// With repetitions the median stands for the benchmark, else its one run.
void RatioReporter::Capture(const std::string& name, const Run& run, const char* counter,
                            std::map<std::string, double>& into)
{
    const auto value = run.counters.find(counter);
    if (value == run.counters.end())
        return;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (median || into.count(name) == 0 || run.repetitions <= 1)
        into[name] = value->second.value;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            continue;
        const std::string name = run.run_name.function_name;
        Capture(name, run, "items_per_second", m_rates);
        Capture(name, run, "ratio", m_ratios);
    }
}

void RatioReporter::Finalize()
{
    std::ostream& out = GetOutputStream();
    char line[256];
    out << "\n";
    for (const Pair& pair : m_pairs) {
        const auto stack = m_rates.find(pair.stack);
        const auto floor = m_rates.find(pair.floor);
        if (stack == m_rates.end() || floor == m_rates.end() || floor->second <= 0) {
            out << pair.stack << " / " << pair.floor << ": not measured\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%-24s %9.0f/s  %-20s %9.0f/s  ratio %5.1f%%\n",
                      pair.stack.c_str(), stack->second, pair.floor.c_str(), floor->second,
                      100.0 * stack->second / floor->second);
        out << line;
    }
    const auto ratio = m_ratios.find(m_target.benchmark);
    if (ratio == m_ratios.end()) {
        out << m_target.benchmark << ": not measured, target missed\n";
        m_met = false;
    } else {
        m_met = ratio->second >= m_target.least;
        std::snprintf(line, sizeof line, "%-24s ratio %5.1f%%  (target %.0f%%: %s)\n",
                      m_target.benchmark.c_str(), 100.0 * ratio->second,
                      100.0 * m_target.least, m_met ? "met" : "MISSED");
        out << line;
    }
    ConsoleReporter::Finalize();
}
