// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every benchmark shares: a steady clock, medians, and the rows of the table that run.sh
// prints. Each row is one figure: what it is, its value, and the goal it is held against.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pellory::bench {

using Stopwatch = std::chrono::steady_clock;

inline double secondsBetween(Stopwatch::time_point start, Stopwatch::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline std::string micros(double seconds) {
    return printed("%.1f us", seconds * 1e6);
}
inline std::string millis(double seconds) {
    return printed("%.1f ms", seconds * 1e3);
}
inline std::string secs(double seconds) {
    return printed("%.4f s", seconds);
}
inline std::string times(double ratio) {
    return printed("%.2f x", ratio);
}
inline std::string mebibytes(double kib) {
    return printed("%.1f MiB", kib / 1024.0);
}
inline std::string perSecond(double rate) {
    return printed("%.3g /s", rate);
}

// One row of the table; verdict is "met", "MISSED" or empty for a figure without a goal.
inline void row(const std::string& figure, const std::string& value, const std::string& goal = {},
                const std::string& verdict = {}) {
    std::printf("| %-58s | %14s | %-10s | %-6s |\n", figure.c_str(), value.c_str(), goal.c_str(),
                verdict.c_str());
    std::fflush(stdout);
}

inline std::string verdict(bool met) {
    return met ? "met" : "MISSED";
}

// How many times to repeat a measurement: the default, or BENCH_REPEATS from run.sh.
inline int repeats(int fallback) {
    if (const char* text = std::getenv("BENCH_REPEATS")) {
        const int value = std::atoi(text);
        if (value > 0)
            return value;
    }
    return fallback;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::exit(1);
}

} // namespace pellory::bench
