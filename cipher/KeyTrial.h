#pragma once

#include "Processor.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Internal to the cipher core, the key search, their tests and benchmarks:
// one known block enciphered under many user keys at once, a new key for
// every block, as whoever searches for a key does.
//
// Each key gets its own 52 encryption subkeys (the decryption subkeys are not
// needed); the block goes through the rounds under each, and the result is
// compared with the known ciphertext. Nothing branches on, or indexes memory
// by, a key, a subkey or the block, and no subkey stays in the stack: the
// dispatch clears the path's frames after every call.
namespace KeyTrial {

// The most keys one call takes: one bit each in the result.
constexpr std::size_t MaxKeys = 64;

// Enciphers the 8 bytes at plain under each of the count user keys (count at
// most MaxKeys; UserKey's layout) and returns a word whose bit i is set where
// key i gives the 8 bytes at cipher. The vector ways take exactly MaxKeys,
// into which MatchingKeys fills a short batch.
using TrialFunction = std::uint64_t (*)(const std::uint8_t (*userKeys)[16], std::size_t count,
                                        const std::uint8_t* plain, const std::uint8_t* cipher);

// One way to do it: a row of the table in KeyTrial.cpp.
struct PathRow {
    const char* Name; // "portable", ...
    // The instruction set it is compiled for; none for the portable path.
    std::optional<InstructionSet> Needs;
    TrialFunction Function;
    // How deep below the dispatch its frames reach, with room to spare.
    std::size_t StackBytes;
};

// Every way of this build, widest first; the last, the portable one, runs
// everywhere.
std::span<const PathRow> Paths();
bool Supported(const PathRow& path);

// Through the widest supported way, the stack below cleared afterwards.
std::uint64_t MatchingKeys(const std::uint8_t (*userKeys)[16], std::size_t count,
                           const std::uint8_t* plain, const std::uint8_t* cipher);
// The same through a supported way of Paths(), for tests and benchmarks.
std::uint64_t MatchingKeys(const PathRow& path, const std::uint8_t (*userKeys)[16],
                           std::size_t count, const std::uint8_t* plain,
                           const std::uint8_t* cipher);

// The 52 encryption subkeys of one user key, the EncryptKey that
// IDEAKey::ExpandKey makes, without the decryption subkeys.
void EncryptSubkeys(const std::uint8_t* userKey, std::uint16_t* subkeys);

} // namespace KeyTrial
