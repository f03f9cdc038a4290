#pragma once

// Round-trip times of one benchmark run, in microseconds. One thread.

#include <chrono>
#include <vector>

class LatencySamples {
public:
    void Clear() { m_micros.clear(); }
    void Add(std::chrono::steady_clock::duration elapsed);
    // The p-th percentile (0..100) by nearest rank; 0 without samples.
    double Percentile(double p);

private:
    std::vector<double> m_micros;
};
