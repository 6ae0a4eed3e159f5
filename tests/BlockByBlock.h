#pragma once

// The reference the tests hold every faster form against: n bytes, the last
// block filled up with zeros, enciphered one block at a time with
// IDEAEngine::CipherBlock.

#include "cipher/IDEAEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> CipherBlockByBlock(const void* in, std::size_t n,
                                                    const std::uint16_t* subkeys) {
    std::vector<std::uint8_t> out(n / 8 * 8 + (n % 8 != 0 ? 8 : 0), 0);
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    std::copy(bytes, bytes + n, out.begin());
    for (std::size_t i = 0; i < out.size(); i += 8)
        IDEAEngine::CipherBlock(out.data() + i, out.data() + i, subkeys);
    return out;
}
