#include "IDEABlocks.h"

#include "Wipe.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>

using IDEABlocks::Path;
using IDEABlocks::PathRow;

// The paths' functions, each defined in its own file and compiled with its
// instruction set.
namespace IDEABlocks {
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

namespace {

// Widest first, so that a path leaves fewer blocks than its width to the
// narrower ones after it; the portable path last, which does them all. The
// depths are what the stack test finds the paths' frames reach in a build
// without the sanitizers (as GCC 12 compiles them), with a quarter or so to
// spare; it fails when a row is short of that or clears more than twice it.
constexpr PathRow Table[] = {
#if defined(KOLVANE_X86_SIMD)
    {"AVX-512BW", InstructionSet::AVX512BW, IDEABlocks::CipherBlocksAVX512, WipeDepth(2048)},
    {"AVX2", InstructionSet::AVX2, IDEABlocks::CipherBlocksAVX2, WipeDepth(4096)},
    {"SSE2", InstructionSet::SSE2, IDEABlocks::CipherBlocksSSE2, WipeDepth(1792)},
#endif
    {"portable", std::nullopt, IDEABlocks::CipherBlocksPortable, WipeDepth(1280)},
};
constexpr std::size_t PathCount = std::size(Table);
static_assert(!Table[PathCount - 1].Needs, "the portable path must come last");

constexpr std::array<Path, PathCount> Rows = [] {
    std::array<Path, PathCount> rows{};
    for (std::size_t i = 0; i < PathCount; ++i)
        rows[i] = &Table[i];
    return rows;
}();

// Which paths this processor runs, and which is in force, by their place in
// the table.
struct PathChoice {
    bool supported[PathCount];
    std::size_t best = PathCount - 1;
    std::atomic<std::size_t> active;

    PathChoice() {
        for (std::size_t i = 0; i < PathCount; ++i)
            supported[i] = !Table[i].Needs || ProcessorHas(*Table[i].Needs);
        best =
            static_cast<std::size_t>(std::find(supported, supported + PathCount, true) - supported);
        active = best;
    }
};

// Decided once, at the first use; the processor does not change under a
// running program.
PathChoice& Choice() {
    static PathChoice choice;
    return choice;
}

// The path's place in the table, or PathCount for anything else.
std::size_t IndexOf(Path path) {
    return static_cast<std::size_t>(std::find(Rows.begin(), Rows.end(), path) - Rows.begin());
}

} // namespace

std::span<const Path> IDEABlocks::Paths() {
    return Rows;
}

Path IDEABlocks::PathNamed(std::string_view name) {
    for (const PathRow& row : Table)
        if (name == row.Name)
            return &row;
    return nullptr;
}

void IDEABlocks::CipherBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                              const std::uint16_t* subkeys) {
    const PathChoice& choice = Choice();
    std::size_t done = 0;
    std::size_t stackBytes = 0;
    // A large output up to the boundary from which the vector paths stream
    // their stores; one that does not start on a whole block of it never gets
    // there, and is stored as usual.
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out) % StreamingAlignment;
    if (8 * blocks >= StreamingBytes && misaligned != 0 && misaligned % 8 == 0) {
        const PathRow& portable = Table[PathCount - 1];
        done = portable.Function(in, out, (StreamingAlignment - misaligned) / 8, subkeys);
        stackBytes = portable.StackBytes;
    }
    // From the path in force down to the portable path, each taking what the
    // wider ones left; a path's frames count only where it enciphered.
    for (std::size_t i = choice.active.load(std::memory_order_relaxed);
         i < PathCount && done < blocks; ++i) {
        if (!choice.supported[i])
            continue;
        const std::size_t n =
            Table[i].Function(in + 8 * done, out + 8 * done, blocks - done, subkeys);
        if (n != 0)
            stackBytes = std::max(stackBytes, Table[i].StackBytes);
        done += n;
    }
    // Once per call, not per group: the paths' frames lay here, and their
    // registers held the subkeys.
    WipeStack(stackBytes);
    WipeRegisters();
}

bool IDEABlocks::Supported(Path path) {
    const std::size_t i = IndexOf(path);
    return i < PathCount && Choice().supported[i];
}

Path IDEABlocks::BestPath() {
    return Rows[Choice().best];
}

Path IDEABlocks::ActivePath() {
    return Rows[Choice().active.load(std::memory_order_relaxed)];
}

bool IDEABlocks::ForcePath(Path path) {
    if (!Supported(path))
        return false;
    Choice().active.store(IndexOf(path), std::memory_order_relaxed);
    return true;
}
