#pragma once

#include "cipher/IDEAKey.h"

#include <random>

// Gives key a user key drawn from rng and its subkeys.
inline void RandomKey(IDEAKey& key, std::mt19937& rng) {
    for (auto& b : key.UserKey)
        b = static_cast<std::uint8_t>(rng());
    key.ExpandKey();
}

// The same random key every time: the benchmarks' key.
inline void RandomKey(IDEAKey& key) {
    std::mt19937 rng(2);
    RandomKey(key, rng);
}
