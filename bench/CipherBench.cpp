// The cipher core's own benchmarks: Encrypt and Decrypt on every path this
// processor has, from 1 KiB to 64 MiB; one block at a time (CipherBlock and
// EncryptCBC); a new key to its first block; and the stack wipe of each path.
// Every row gives cycles beside its time, from the clock measured around it
// (Cycles.h); the end lists the goals and whether this run meets them.
//
// Arrays of every size come from the heap, already mapped, as in a program
// that enciphers again and again (the peer benchmark also times fresh ones).
// Usual Google Benchmark flags work; by default every benchmark runs 5 times,
// in random order, and the medians count.

#include "BenchMain.h"
#include "CipherLoops.h"
#include "Cycles.h"
#include "cipher/IDEABlocks.h"
#include "cipher/Wipe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using IDEABlocks::Path;

namespace {

std::vector<char> RandomBytes(std::size_t n) {
    std::vector<char> bytes(n);
    std::mt19937 rng(1);
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    return bytes;
}

struct Size {
    const char* Name;
    std::uint32_t Bytes;
};
constexpr Size Sizes[] = {{"1KiB", 1 << 10},
                          {"4KiB", 4 << 10},
                          {"64KiB", 64 << 10},
                          {"1MiB", 1 << 20},
                          {"64MiB", 64 << 20}};

std::string Name(const char* what, Path path, const Size& size) {
    return std::string(what) + "/" + path->Name + "/" + size.Name;
}

void BM_Path(benchmark::State& state, Path path, Size size, bool encrypt) {
    IDEABlocks::ForcePath(path);
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(size.Bytes);
    if (encrypt)
        EncryptLoop(state, engine, plain.data(), size.Bytes);
    else
        DecryptLoop(state, engine, plain.data(), size.Bytes);
    IDEABlocks::ForcePath(IDEABlocks::BestPath());
}

void RegisterPath(Path path, const Size& size) {
    for (const bool encrypt : {true, false})
        benchmark::RegisterBenchmark(Name(encrypt ? "Encrypt" : "Decrypt", path, size).c_str(),
                                     BM_Path, path, size, encrypt);
}

// One block after another, each on the one before: the chain CBC makes.
void BM_CipherBlock(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CyclesLoop(state, "cycles/block", 1, [&] {
        IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys());
        benchmark::DoNotOptimize(block);
    });
}

void BM_EncryptCBC(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(64 << 10);
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    IDEACipher cipher;
    CyclesLoop(state, "cycles/block", static_cast<double>(plain.size() / 8), [&] {
        engine.EncryptCBC(plain.data(), cipher, static_cast<std::uint32_t>(plain.size()), iv);
        benchmark::DoNotOptimize(cipher.Buf);
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

void BM_ExpandKey(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    for (auto _ : state) {
        key.ExpandKey();
        benchmark::DoNotOptimize(key.DecryptKey);
        ++key.UserKey[15];
    }
}

// A new key each time, as the branch predictor cannot learn, and the first
// block under it: what a key generation's last step costs before the next
// pass can start.
void BM_NewKeyToFirstBlock(benchmark::State& state) {
    std::vector<char> keys = RandomBytes(16 * 4096);
    IDEAKey key;
    std::size_t next = 0;
    std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        std::memcpy(key.UserKey, keys.data() + next, 16);
        next = (next + 16) % keys.size();
        key.ExpandKey();
        IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys());
        benchmark::DoNotOptimize(block);
    }
}

// What every Encrypt and Decrypt adds by clearing the stack after the
// blocks: the depth cleared for each path. Compare with Encrypt of 1 KiB.
void BM_WipeStack(benchmark::State& state) {
    for (auto _ : state) {
        WipeStack(static_cast<std::size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
}

// The console output as usual, and each benchmark's median counters and time
// kept for the goals (or the single run's when there is one repetition).
class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        std::map<std::string, double> counters;
        double nanoseconds = 0;
    };
    std::map<std::string, Figures> median, single;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            Figures figures;
            for (const auto& [name, counter] : run.counters)
                figures.counters[name] = counter.value;
            figures.nanoseconds =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median[run.run_name.function_name] = figures;
            else if (run.run_type == Run::RT_Iteration)
                single[run.run_name.function_name] = figures;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // null when the benchmark did not run.
    const Figures* Of(const std::string& name) const {
        if (const auto found = median.find(name); found != median.end())
            return &found->second;
        if (const auto found = single.find(name); found != single.end())
            return &found->second;
        return nullptr;
    }
    double Counter(const std::string& name, const char* counter) const {
        const Figures* figures = Of(name);
        if (figures == nullptr)
            return 0;
        const auto found = figures->counters.find(counter);
        return found == figures->counters.end() ? 0 : found->second;
    }
};

void PrintGoal(const char* goal, bool known, bool met, const std::string& figures) {
    std::printf("  %-58s %-34s %s\n", goal, figures.c_str(),
                !known ? "not measured"
                : met  ? "met"
                       : "NOT met");
}

void PrintGoals(const GoalReporter& r) {
    std::printf("\nGoals (medians of this run; clock %.2f GHz by a chain of additions)\n",
                MeasuredHz() / 1e9);
    char figures[160];

    const Path widest = IDEABlocks::PathNamed("AVX-512BW");
    if (widest != nullptr && IDEABlocks::Supported(widest)) {
        double worst = 0;
        bool all = true;
        for (const Size& size : Sizes) {
            if (size.Bytes < (4u << 10))
                continue;
            for (const char* what : {"Encrypt", "Decrypt"}) {
                const double c = r.Counter(Name(what, widest, size), "cycles/B");
                all = all && c > 0;
                worst = std::max(worst, c);
            }
        }
        std::snprintf(figures, sizeof figures, "at most %.3f cycles/B", worst);
        PrintGoal("AVX-512BW at most 0.48 cycles/B, 4 KiB to 64 MiB", all, worst <= 0.48, figures);
    } else {
        std::printf("  AVX-512BW: path not available here\n");
    }

    for (const Path path : IDEABlocks::Paths()) {
        if (!IDEABlocks::Supported(path))
            continue;
        double lowest = 1e9;
        bool all = true;
        for (const char* what : {"Encrypt", "Decrypt"}) {
            const double small = r.Counter(Name(what, path, Sizes[0]), "bytes_per_second");
            const double large = r.Counter(Name(what, path, Sizes[2]), "bytes_per_second");
            all = all && small > 0 && large > 0;
            if (large > 0)
                lowest = std::min(lowest, small / large);
        }
        const std::string goal = std::string(path->Name) + ": 1 KiB at least 80% of 64 KiB's rate";
        std::snprintf(figures, sizeof figures, "%.0f%%", all ? 100 * lowest : 0.0);
        PrintGoal(goal.c_str(), all, lowest >= 0.8, figures);
    }

    for (const char* name : {"CipherBlock", "EncryptCBC"}) {
        const double c = r.Counter(name, "cycles/block");
        const std::string goal = std::string(name) + " at most 210 cycles a block";
        std::snprintf(figures, sizeof figures, "%.0f cycles a block", c);
        PrintGoal(goal.c_str(), c > 0, c <= 210, figures);
    }

    const GoalReporter::Figures* newKey = r.Of("NewKeyToFirstBlock");
    std::snprintf(figures, sizeof figures, "%.0f ns", newKey ? newKey->nanoseconds : 0);
    PrintGoal("A new key to its first block within 0.8 us", newKey != nullptr,
              newKey != nullptr && newKey->nanoseconds <= 800, figures);
    std::printf("CBC against the peers' CBC: kolvane_peer_bench.\n");
}

} // namespace

int main(int argc, char** argv) {
    StartBenchmarks(argc, argv, 5);

    for (const Path path : IDEABlocks::Paths()) {
        if (!IDEABlocks::Supported(path))
            continue;
        for (const Size& size : Sizes)
            RegisterPath(path, size);
    }
    benchmark::RegisterBenchmark("CipherBlock", BM_CipherBlock);
    benchmark::RegisterBenchmark("EncryptCBC", BM_EncryptCBC);
    benchmark::RegisterBenchmark("ExpandKey", BM_ExpandKey);
    benchmark::RegisterBenchmark("NewKeyToFirstBlock", BM_NewKeyToFirstBlock);
    for (const Path path : IDEABlocks::Paths())
        benchmark::RegisterBenchmark((std::string("WipeStack/") + path->Name).c_str(), BM_WipeStack)
            ->Arg(static_cast<std::int64_t>(path->StackBytes));

    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintGoals(reporter);
    return 0;
}
