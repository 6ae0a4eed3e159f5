#pragma once

// Cycles beside seconds, without the processor's cycle counters (which the
// machines we run on do not expose): the clock measured in the same run, as
// the time of a chain of dependent additions, one a cycle.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// The clock in Hz, the fastest of three chains of 2^22 additions (about a
// millisecond each), or 0 where it cannot be told (no x86-64 with GCC or
// Clang).
inline double MeasuredHz() {
#if defined(__x86_64__) && defined(__GNUC__)
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        constexpr std::uint64_t Steps = std::uint64_t{1} << 18; // 16 additions each
        std::uint64_t count = Steps;
        std::uint64_t sum = 0;
        const auto start = std::chrono::steady_clock::now();
        __asm__ __volatile__("1:\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "dec %1\n\t"
                             "jnz 1b"
                             : "+r"(sum), "+r"(count));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, 16.0 * Steps / took.count());
    }
    return best;
#else
    return 0;
#endif
}

// Runs the benchmark's timed loop with body, and gives the cycles per unit
// (byte, block) as the counter name beside its time: units is how many one
// iteration handles, the cycles the loop's wall time at the clock measured
// before and after it. Nothing where the clock is unknown.
template <class Body>
void CyclesLoop(benchmark::State& state, const char* name, double units, Body&& body) {
    const double before = MeasuredHz();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double hz = (before + MeasuredHz()) / 2;
    if (hz > 0 && units > 0 && state.iterations() > 0)
        state.counters[name] =
            took.count() * hz / (units * static_cast<double>(state.iterations()));
}
