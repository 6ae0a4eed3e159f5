#include "IDEABlocks.h"

#include "IDEABlocksPaths.h"
#include "Processor.h"
#include "Wipe.h"

#include <algorithm>
#include <atomic>
#include <iterator>

using IDEABlocks::Path;

namespace {

bool ProcessorRuns(Path path) {
    switch (path) {
    case Path::Portable:
        return true;
    case Path::SSE2:
        return ProcessorHas(InstructionSet::SSE2);
    case Path::AVX2:
        return ProcessorHas(InstructionSet::AVX2);
    case Path::AVX512:
        return ProcessorHas(InstructionSet::AVX512BW);
    }
    return false;
}

struct Variant {
    Path path;
    IDEABlocks::BlocksFunction function;
    // How deep below the dispatch the path's frames reach: its broadcast
    // subkeys (52 registers) and what the compiler spills beside them, as the
    // stack test finds it, with room to spare. Cleared after every call.
    std::size_t stackBytes;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t StackScale = 2; // red zones around the locals
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t StackScale = 2;
#else
constexpr std::size_t StackScale = 1;
#endif
#else
constexpr std::size_t StackScale = 1;
#endif

// Widest first. A path leaves fewer blocks than its width, which the
// narrower ones after it take on.
constexpr Variant Variants[] = {
#if defined(KOLVANE_X86_SIMD)
    {Path::AVX512, IDEABlocks::CipherBlocksAVX512, StackScale * 12 * 1024},
    {Path::AVX2, IDEABlocks::CipherBlocksAVX2, StackScale * 4 * 1024},
    {Path::SSE2, IDEABlocks::CipherBlocksSSE2, StackScale * 2 * 1024},
#endif
    {Path::Portable, IDEABlocks::CipherBlocksPortable, StackScale * 3 * 1024 / 2},
};

// CipherBlocks skips the paths wider than the one in force by comparing
// their values, so the table must run from the widest value down, ending
// with the portable path.
constexpr bool WidestFirst() {
    for (std::size_t i = 1; i < std::size(Variants); ++i)
        if (Variants[i - 1].path <= Variants[i].path)
            return false;
    return Variants[std::size(Variants) - 1].path == Path::Portable;
}
static_assert(WidestFirst(), "Variants must follow enum class Path from the widest down");

// Which paths this processor runs, and which is in force.
struct PathChoice {
    bool supported[IDEABlocks::PathCount];
    Path best;
    std::atomic<Path> active;

    PathChoice() : supported{}, best(Path::Portable), active(Path::Portable) {
        for (int i = 0; i < IDEABlocks::PathCount; ++i)
            supported[i] = ProcessorRuns(static_cast<Path>(i));
        for (const Variant& v : Variants) {
            if (supported[static_cast<int>(v.path)]) {
                best = v.path;
                break;
            }
        }
        active = best;
    }
};

// Decided once, at the first use; the processor does not change under a
// running program.
PathChoice& Choice() {
    static PathChoice choice;
    return choice;
}

} // namespace

void IDEABlocks::CipherBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                              const std::uint16_t* subkeys) {
    const PathChoice& choice = Choice();
    const Path active = choice.active.load(std::memory_order_relaxed);
    std::size_t done = 0;
    std::size_t stackBytes = 0;
    for (const Variant& v : Variants) {
        if (v.path > active || !choice.supported[static_cast<int>(v.path)])
            continue;
        done += v.function(in + 8 * done, out + 8 * done, blocks - done, subkeys);
        stackBytes = std::max(stackBytes, v.stackBytes);
    }
    // Once per call, not per group: the paths' frames lay here.
    WipeStack(stackBytes);
}

bool IDEABlocks::Supported(Path path) {
    const int i = static_cast<int>(path);
    return i >= 0 && i < PathCount && Choice().supported[i];
}

Path IDEABlocks::BestPath() {
    return Choice().best;
}

Path IDEABlocks::ActivePath() {
    return Choice().active.load(std::memory_order_relaxed);
}

bool IDEABlocks::ForcePath(Path path) {
    if (!Supported(path))
        return false;
    Choice().active.store(path, std::memory_order_relaxed);
    return true;
}

const char* IDEABlocks::PathName(Path path) {
    switch (path) {
    case Path::Portable:
        return "portable";
    case Path::SSE2:
        return "SSE2";
    case Path::AVX2:
        return "AVX2";
    case Path::AVX512:
        return "AVX-512BW";
    }
    return "?";
}
