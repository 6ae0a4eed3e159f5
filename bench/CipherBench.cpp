#include "CipherLoops.h"

#include <benchmark/benchmark.h>

#include <random>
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

} // namespace

BENCHMARK(BM_Encrypt)->Arg(1 << 10)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_Decrypt)->Arg(1 << 10)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ExpandKey);
