#pragma once

#include <cstddef>
#include <cstdint>

// Internal to the cipher core, its tests and benchmarks: the multi-block
// transforms behind IDEAEngine::Encrypt and Decrypt.
//
// ECB enciphers every block on its own, so the wide paths put the same word of
// many blocks side by side in the 16-bit lanes of one vector register and run
// them through the rounds together. Every path gives the bytes that
// IDEAEngine::CipherBlock gives, block for block. None branches on, or indexes
// memory by, a subkey or a data word. Input and output need no alignment and
// may be the same bytes (but must not overlap otherwise).
namespace IDEABlocks {

enum class Path { Portable, SSE2, AVX2, AVX512 };

// Each enciphers as many leading whole blocks as fit its width and returns how
// many that were; the caller sends the rest through a narrower path. Only the
// portable path does every block.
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

// The blocks through the path in force, its remainder through the narrower ones.
void CipherBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                  const std::uint16_t* subkeys);

// Whether this build and this processor (with its operating system) can run
// the path. The portable path always can.
bool Supported(Path path);
// The widest supported path; in force from the start.
Path BestPath();
Path ActivePath();
// For tests and benchmarks: puts a supported path in force and returns true,
// or returns false and changes nothing. Not for use while blocks are enciphered.
bool ForcePath(Path path);

// "portable", "SSE2", "AVX2", "AVX-512BW".
const char* PathName(Path path);

} // namespace IDEABlocks
