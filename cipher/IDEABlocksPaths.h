#pragma once

// The paths behind IDEABlocks::CipherBlocks, each defined in its own file and
// called only by the dispatch in IDEABlocks.cpp. Each enciphers as many
// leading whole blocks as fit its width and returns how many that were; the
// dispatch sends the rest through a narrower path. Only the portable path does
// every block.

#include <cstddef>
#include <cstdint>

namespace IDEABlocks {

using BlocksFunction = std::size_t (*)(const std::uint8_t* in, std::uint8_t* out,
                                       std::size_t blocks, const std::uint16_t* subkeys);

std::size_t CipherBlocksPortable(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                                 const std::uint16_t* subkeys);
#if defined(KOLVANE_X86_SIMD)
std::size_t CipherBlocksSSE2(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                             const std::uint16_t* subkeys);
std::size_t CipherBlocksAVX2(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                             const std::uint16_t* subkeys);
std::size_t CipherBlocksAVX512(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                               const std::uint16_t* subkeys);
#endif

} // namespace IDEABlocks
