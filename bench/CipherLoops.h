#pragma once

// The timed loops of Encrypt and Decrypt that several benchmarks share, with
// their cycles per byte.

#include "Cycles.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/cipher/RandomKey.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

// Encrypt of len bytes into one container, again and again.
inline void EncryptLoop(benchmark::State& state, IDEAEngine& engine, const void* plain,
                        std::uint32_t len) {
    IDEACipher cipher;
    // Once untimed, so that the array's pages are mapped before the first
    // timed call.
    engine.Encrypt(static_cast<const char*>(plain), cipher, len);
    CyclesLoop(state, "cycles/B", len, [&] {
        engine.Encrypt(static_cast<const char*>(plain), cipher, len);
        benchmark::DoNotOptimize(cipher.Buf);
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * len);
}

// Decrypt of the ciphertext of len bytes, each array released at once.
inline void DecryptLoop(benchmark::State& state, IDEAEngine& engine, const void* plain,
                        std::uint32_t len) {
    IDEACipher cipher;
    engine.Encrypt(static_cast<const char*>(plain), cipher, len);
    char* first = nullptr;
    engine.Decrypt(cipher, first); // once untimed, as in EncryptLoop
    delete[] first;
    CyclesLoop(state, "cycles/B", len, [&] {
        char* out = nullptr;
        engine.Decrypt(cipher, out);
        const std::unique_ptr<char[]> owned(out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * len);
}
