#pragma once

#include "cipher/IDEAEngine.h"

#include <cstdint>
#include <cstring>
#include <vector>

// n bytes, filled up with zeros to whole blocks, block by block through
// CipherBlock: what every path and Encrypt must give.
inline std::vector<std::uint8_t> BlockReference(const std::uint8_t* in, std::size_t n,
                                                const std::uint16_t* subkeys) {
    std::vector<std::uint8_t> out((n + 7) / 8 * 8, 0);
    if (n != 0)
        std::memcpy(out.data(), in, n);
    for (std::size_t i = 0; i < out.size(); i += 8)
        IDEAEngine::CipherBlock(out.data() + i, out.data() + i, subkeys);
    return out;
}
