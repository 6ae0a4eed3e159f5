#include "CipherLoops.h"
#include "cipher/IDEABlocks.h"
#include "cipher/Wipe.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<char> RandomBytes(std::size_t n) {
    std::vector<char> bytes(n);
    std::mt19937 rng(1);
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    return bytes;
}

void BM_Encrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(static_cast<std::size_t>(state.range(0)));
    EncryptLoop(state, engine, plain.data(), static_cast<std::uint32_t>(plain.size()));
}

void BM_Decrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(static_cast<std::size_t>(state.range(0)));
    DecryptLoop(state, engine, plain.data(), static_cast<std::uint32_t>(plain.size()));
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

// A new key each time, as the branch predictor cannot learn: the cost of a
// key generation's last step.
void BM_ExpandKeyRandom(benchmark::State& state) {
    std::vector<char> keys = RandomBytes(16 * 4096);
    IDEAKey key;
    std::size_t next = 0;
    for (auto _ : state) {
        std::memcpy(key.UserKey, keys.data() + next, 16);
        next = (next + 16) % keys.size();
        key.ExpandKey();
        benchmark::DoNotOptimize(key.DecryptKey);
    }
}

// What every Encrypt and Decrypt adds by clearing the stack after the
// blocks: the depth cleared for each path. Compare with BM_Encrypt/1024.
void BM_WipeStack(benchmark::State& state) {
    for (auto _ : state) {
        WipeStack(static_cast<std::size_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
}

const bool WipeStackOfEveryPath = [] {
    for (const IDEABlocks::Path path : IDEABlocks::Paths())
        benchmark::RegisterBenchmark((std::string("BM_WipeStack/") + path->Name).c_str(),
                                     BM_WipeStack)
            ->Arg(static_cast<std::int64_t>(path->StackBytes));
    return true;
}();

} // namespace

BENCHMARK(BM_Encrypt)->Arg(1 << 10)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_Decrypt)->Arg(1 << 10)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ExpandKey);
BENCHMARK(BM_ExpandKeyRandom);
