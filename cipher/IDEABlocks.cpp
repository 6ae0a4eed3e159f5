#include "IDEABlocks.h"
#include "Wipe.h"

#include <atomic>

using IDEABlocks::Path;

namespace {

bool ProcessorHas(Path path) {
#if defined(KOLVANE_X86_SIMD)
    // Also true only when the operating system saves the wider registers.
    __builtin_cpu_init();
    switch (path) {
    case Path::Portable:
        return true;
    case Path::SSE2:
        return __builtin_cpu_supports("sse2");
    case Path::AVX2:
        return __builtin_cpu_supports("avx2");
    case Path::AVX512:
        return __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    return path == Path::Portable;
#endif
}

struct Variant {
    Path path;
    IDEABlocks::BlocksFunction function;
    // How deep below the dispatch the path's frames reach, with room to
    // spare: its broadcast subkeys (104 registers) and what the compiler
    // spills beside them. Cleared after every call.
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
    {Path::AVX2, IDEABlocks::CipherBlocksAVX2, StackScale * 5 * 1024},
    {Path::SSE2, IDEABlocks::CipherBlocksSSE2, StackScale * 3 * 1024},
#endif
    {Path::Portable, IDEABlocks::CipherBlocksPortable, StackScale * 3 * 1024 / 2},
};

struct Dispatch {
    bool supported[4];
    Path best;
    std::atomic<Path> active;

    Dispatch() : supported{}, best(Path::Portable), active(Path::Portable) {
        for (const Path path : {Path::Portable, Path::SSE2, Path::AVX2, Path::AVX512})
            supported[static_cast<int>(path)] = ProcessorHas(path);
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
Dispatch& State() {
    static Dispatch state;
    return state;
}

} // namespace

void IDEABlocks::CipherBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                              const std::uint16_t* subkeys) {
    const Dispatch& state = State();
    const Path active = state.active.load(std::memory_order_relaxed);
    std::size_t done = 0;
    std::size_t stackBytes = 0;
    for (const Variant& v : Variants) {
        if (v.path > active || !state.supported[static_cast<int>(v.path)])
            continue;
        done += v.function(in + 8 * done, out + 8 * done, blocks - done, subkeys);
        stackBytes = stackBytes > v.stackBytes ? stackBytes : v.stackBytes;
    }
    // Once per call, not per group: the paths' frames lay here.
    WipeStack(stackBytes);
}

bool IDEABlocks::Supported(Path path) {
    const int i = static_cast<int>(path);
    return i >= 0 && i < 4 && State().supported[i];
}

Path IDEABlocks::BestPath() {
    return State().best;
}

Path IDEABlocks::ActivePath() {
    return State().active.load(std::memory_order_relaxed);
}

bool IDEABlocks::ForcePath(Path path) {
    if (!Supported(path))
        return false;
    State().active.store(path, std::memory_order_relaxed);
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
