#pragma once

// The hex text the main window must show for a plaintext under a key, worked
// out block by block with the block transform and printf, apart from the
// code under test. Shared by the window tests and the real-window test.

#include "BlockByBlock.h"
#include "cipher/IDEAKey.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ExpectedHexBytes(const char* plaintext, std::size_t n, const IDEAKey& key) {
    std::string hex;
    for (const std::uint8_t b : CipherBlockByBlock(plaintext, n, key.EncryptSubkeys())) {
        char group[6];
        std::snprintf(group, sizeof group, "0x%02X ", b);
        hex += group;
    }
    return hex;
}
