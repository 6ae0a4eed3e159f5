#pragma once

// The start of the cipher benchmarks' own mains.

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>
#include <vector>

// Arrays of 64 MiB from the heap, the memory the previous call gave back,
// already mapped, rather than fresh pages of the kernel each call (glibc's
// default for large arrays); then Google Benchmark's flags, by default
// repetitions runs of at least 0.2 s each in random order, so that a noisy
// neighbour spreads over all of them, and only their aggregates shown.
inline void StartBenchmarks(int argc, char** argv, int repetitions) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    std::vector<char*> args(argv, argv + argc);
    std::string runs = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.2";
    args.insert(args.begin() + 1,
                {runs.data(), interleave.data(), aggregates.data(), minTime.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}
