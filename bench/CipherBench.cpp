#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <benchmark/benchmark.h>

#include <memory>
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

void RandomKey(IDEAKey& key) {
    std::mt19937 rng(2);
    for (auto& b : key.UserKey)
        b = static_cast<std::uint8_t>(rng());
    key.ExpandKey();
}

void BM_Encrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(static_cast<std::size_t>(state.range(0)));
    IDEACipher cipher;
    for (auto _ : state) {
        engine.Encrypt(plain.data(), cipher, static_cast<std::uint32_t>(plain.size()));
        benchmark::DoNotOptimize(cipher.Buf);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Decrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const auto plain = RandomBytes(static_cast<std::size_t>(state.range(0)));
    IDEACipher cipher;
    engine.Encrypt(plain.data(), cipher, static_cast<std::uint32_t>(plain.size()));
    for (auto _ : state) {
        char* out = nullptr;
        engine.Decrypt(cipher, out);
        std::unique_ptr<char[]> owned(out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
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

BENCHMARK(BM_Encrypt)->Arg(1 << 10)->Arg(64 << 10)->Arg(64 << 20);
BENCHMARK(BM_Decrypt)->Arg(1 << 10)->Arg(64 << 10)->Arg(64 << 20);
BENCHMARK(BM_ExpandKey);
