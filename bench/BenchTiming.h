#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

// Median wall time of `reps` runs of `f`, in microseconds.
template <typename F> double MedianMicros(int reps, F&& f) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(reps));
    for (int i = 0; i < reps; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One row of the benchmark table: what, measured, baseline, goal, verdict.
inline void Row(const char* what, const char* measured, const char* baseline, const char* goal,
                bool met) {
    std::printf("| %s | %s | %s | %s | %s |\n", what, measured, baseline, goal,
                met ? "met" : "**not met**");
}
