#pragma once

// The hex text the main window must show for a plaintext under a key, worked
// out block by block with the block transform and printf, apart from the
// code under test. Shared by the window tests and the real-window test.

#include "BlockByBlock.h"
#include "cipher/IDEAKey.h"

#include <cstdint>
#include <cstdio>
#include <string>

// "0x%02X " for each of the n bytes.
inline std::string HexOf(const std::uint8_t* bytes, std::size_t n) {
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        char group[6];
        std::snprintf(group, sizeof group, "0x%02X ", bytes[i]);
        hex += group;
    }
    return hex;
}

inline std::string ExpectedHexBytes(const char* plaintext, std::size_t n, const IDEAKey& key) {
    const auto cipher = CipherBlockByBlock(plaintext, n, key.EncryptSubkeys());
    return HexOf(cipher.data(), cipher.size());
}
