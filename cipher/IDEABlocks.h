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

// Narrowest first: a path takes on what a wider one leaves.
enum class Path { Portable, SSE2, AVX2, AVX512 };
constexpr int PathCount = 4;
static_assert(static_cast<int>(Path::AVX512) + 1 == PathCount);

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
