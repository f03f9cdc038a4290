/*
 * Stores round-trip times as microseconds and answers nearest-rank percentiles by reordering the
 * stored samples in place.
 */
#include "bench/LatencySamples.h"

#include <algorithm>
#include <cmath>

void LatencySamples::Add(std::chrono::steady_clock::duration elapsed)
{
    m_micros.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
}

double LatencySamples::Percentile(double p)
{
    if (m_micros.empty())
        return 0;
    // With 10 samples, p=99 gives rank ceil(9.9)=10, so index 9; p=0 gives rank 0, which is raised
    // to 1, so index 0.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(m_micros.size()));
    const std::size_t index =
        std::min(m_micros.size() - 1, static_cast<std::size_t>(std::max(rank, 1.0)) - 1);
    std::nth_element(m_micros.begin(), m_micros.begin() + static_cast<std::ptrdiff_t>(index),
                     m_micros.end());
    return m_micros[index];
}
