#pragma once

#include "cipher/IDEAKey.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Gives key a user key drawn from rng and its subkeys.
inline void RandomKey(IDEAKey& key, std::mt19937& rng) {
    for (auto& b : key.UserKey)
        b = static_cast<std::uint8_t>(rng());
    key.ExpandKey();
}

// n bytes drawn from rng.
inline std::vector<std::uint8_t> RandomBytes(std::size_t n, std::mt19937& rng) {
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// The same random key every time: the benchmarks' key.
inline void RandomKey(IDEAKey& key) {
    std::mt19937 rng(2);
    RandomKey(key, rng);
}
