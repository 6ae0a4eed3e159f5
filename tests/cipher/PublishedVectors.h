#pragma once

// The published IDEA test vectors of idea-vectors.txt: key, plaintext block
// and ciphertext block, in hex.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct PublishedVector {
    std::uint8_t key[16];
    std::uint8_t plain[8];
    std::uint8_t cipher[8];
};

inline void ParseHex(const std::string& hex, std::uint8_t* out, std::size_t n) {
    ASSERT_EQ(hex.size(), 2 * n) << hex;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
}

inline std::vector<PublishedVector> PublishedVectors() {
    std::ifstream file(KOLVANE_VECTORS);
    std::vector<PublishedVector> vectors;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string key, plain, cipher;
        fields >> key >> plain >> cipher;
        PublishedVector v;
        ParseHex(key, v.key, 16);
        ParseHex(plain, v.plain, 8);
        ParseHex(cipher, v.cipher, 8);
        vectors.push_back(v);
    }
    return vectors;
}
