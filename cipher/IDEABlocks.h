#pragma once

#include "Processor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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

// Enciphers as many leading whole blocks as fit the path's width and returns
// how many that were; the dispatch sends the rest through a narrower path.
using BlocksFunction = std::size_t (*)(const std::uint8_t* in, std::uint8_t* out,
                                       std::size_t blocks, const std::uint16_t* subkeys);

// One path: a row of the table in IDEABlocks.cpp, its function in a file of
// its own (IDEABlocksAVX2.cpp and so on).
struct PathRow {
    const char* Name; // "portable", "SSE2", "AVX2", "AVX-512BW"
    // The instruction set it is compiled for; none for the portable path.
    std::optional<InstructionSet> Needs;
    BlocksFunction Function;
    // How deep below the dispatch the path's frames reach: what the compiler
    // spills there, and the broadcast subkeys of a path that keeps them in its
    // frame, as the stack test finds it, with room to spare. Cleared after
    // every call, with the vector registers.
    std::size_t StackBytes;
};
using Path = const PathRow*;

// Every path of this build, widest first. A path takes on what a wider one
// leaves; the last, the portable path, does every block.
std::span<const Path> Paths();
// The path of that name in this build, or null.
Path PathNamed(std::string_view name);

// From this many bytes of output on, the vector paths store past the caches
// (non-temporal stores), where the output starts on a boundary of
// StreamingAlignment bytes: such a store does not read the line it fills
// first, and output that large would not stay in the caches anyway, but push
// the input out. CipherBlocks puts the blocks before that boundary (up to
// seven) through the portable path first.
constexpr std::size_t StreamingBytes = std::size_t{16} << 20;
constexpr std::size_t StreamingAlignment = 64;

// The blocks through the path in force, its remainder through the narrower ones.
void CipherBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                  const std::uint16_t* subkeys);

// Whether this processor (with its operating system) can run the path, one
// of Paths(). The portable path always can.
bool Supported(Path path);
// The widest supported path; in force from the start.
Path BestPath();
Path ActivePath();
// For tests and benchmarks: puts a supported path in force and returns true,
// or returns false and changes nothing. Not for use while blocks are enciphered.
bool ForcePath(Path path);

} // namespace IDEABlocks
