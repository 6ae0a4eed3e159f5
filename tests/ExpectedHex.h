#pragma once

// The hex text the main window must show for a plaintext under a key, worked
// out block by block with the block transform and printf, apart from the
// code under test. Shared by the window tests and the real-window test.

#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ExpectedHexBytes(const char* plaintext, std::size_t n, const IDEAKey& key) {
    std::string hex;
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint8_t block[8] = {};
        for (std::size_t j = 0; j < 8 && i + j < n; ++j)
            block[j] = static_cast<std::uint8_t>(plaintext[i + j]);
        IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys());
        for (std::uint8_t b : block) {
            char group[6];
            std::snprintf(group, sizeof group, "0x%02X ", b);
            hex += group;
        }
    }
    return hex;
}
