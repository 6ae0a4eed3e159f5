#pragma once

// Word-level helpers of the cipher tests.

#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// IDEAEngine::Mul as a function of its two words.
inline std::uint16_t MulOf(std::uint16_t a, std::uint16_t b) {
    IDEAEngine::Mul(a, b);
    return a;
}

// Subkeys and words 0, 1 and 65535 drive products to 0 and 65536 and their
// factors to 1 in every round.
inline constexpr std::uint16_t ExtremeWords[] = {0, 1, 65535};

// A user key of words drawn from the first `choices` of ExtremeWords, and its
// subkeys.
inline void ExtremeKey(IDEAKey& key, std::mt19937& rng, unsigned choices = 3) {
    for (int w = 0; w < 8; ++w) {
        const std::uint16_t word = ExtremeWords[rng() % choices];
        key.UserKey[2 * w] = static_cast<std::uint8_t>(word >> 8);
        key.UserKey[2 * w + 1] = static_cast<std::uint8_t>(word);
    }
    key.ExpandKey();
}

// The 81 blocks of every choice of extreme words for the four words, copies
// times over.
inline std::vector<std::uint8_t> ExtremeBlocks(std::size_t copies = 1) {
    std::vector<std::uint8_t> blocks(8 * 81 * copies);
    for (std::size_t b = 0; b < blocks.size() / 8; ++b) {
        for (std::size_t w = 0, digits = b % 81; w < 4; ++w, digits /= 3) {
            blocks[8 * b + 2 * w] = static_cast<std::uint8_t>(ExtremeWords[digits % 3] >> 8);
            blocks[8 * b + 2 * w + 1] = static_cast<std::uint8_t>(ExtremeWords[digits % 3]);
        }
    }
    return blocks;
}
