#include "Wipe.h"

#include <cstring>

void Wipe(void* p, std::size_t n) {
#if defined(__GNUC__)
    std::memset(p, 0, n);
    // The compiler must assume that this reads the zeros, so it keeps them.
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile auto* bytes = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = 0;
#endif
}

// Never inlined, so that its frame lies where the callee's lay. Without
// AddressSanitizer's red zones around the area, whose bytes it would not
// clear.
#if defined(__GNUC__)
__attribute__((noinline, no_sanitize_address))
#endif
void WipeStack(std::size_t n) {
    constexpr std::size_t Most = WipeStackMost;
    // This runs after every Encrypt and Decrypt. Above 2 KiB glibc's memset
    // turns to rep stosb, which starts slowly on many processors; in pieces
    // of 2 KiB, called through a pointer so that the compiler does not
    // expand them into rep stos itself, it keeps to vector stores.
    constexpr std::size_t Piece = 2 * 1024;
    static void* (*const volatile set)(void*, int, std::size_t) = std::memset;
    unsigned char area[Most];
    if (n > Most)
        n = Most;
    // The stack grows downwards: the top of the area borders on the caller.
    for (std::size_t at = Most - n; at < Most; at += Piece)
        set(area + at, 0, Most - at < Piece ? Most - at : Piece);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The registers the operating system saves for this process, which are the
// ones a signal frame holds.
enum class VectorRegisters { SSE, AVX, AVX512 };

VectorRegisters RegistersInUse() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return VectorRegisters::AVX512;
    if (__builtin_cpu_supports("avx"))
        return VectorRegisters::AVX;
    return VectorRegisters::SSE;
}
#endif

} // namespace

// The assembler takes the wider instructions whatever this file is compiled
// for; each runs only where the processor has its registers. The compiler
// knows only XMM0 to XMM15 here, and those are clobbered; the others it
// cannot use in this file, and a caller elsewhere keeps nothing in them across
// a call.
#if defined(__x86_64__) && defined(__GNUC__)
#define KOLVANE_XMM_REGISTERS                                                                      \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",       \
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
#endif

void WipeRegisters() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const VectorRegisters registers = RegistersInUse();
    switch (registers) {
    case VectorRegisters::AVX512:
        __asm__ __volatile__("vpxord %%zmm16, %%zmm16, %%zmm16\n\t"
                             "vpxord %%zmm17, %%zmm17, %%zmm17\n\t"
                             "vpxord %%zmm18, %%zmm18, %%zmm18\n\t"
                             "vpxord %%zmm19, %%zmm19, %%zmm19\n\t"
                             "vpxord %%zmm20, %%zmm20, %%zmm20\n\t"
                             "vpxord %%zmm21, %%zmm21, %%zmm21\n\t"
                             "vpxord %%zmm22, %%zmm22, %%zmm22\n\t"
                             "vpxord %%zmm23, %%zmm23, %%zmm23\n\t"
                             "vpxord %%zmm24, %%zmm24, %%zmm24\n\t"
                             "vpxord %%zmm25, %%zmm25, %%zmm25\n\t"
                             "vpxord %%zmm26, %%zmm26, %%zmm26\n\t"
                             "vpxord %%zmm27, %%zmm27, %%zmm27\n\t"
                             "vpxord %%zmm28, %%zmm28, %%zmm28\n\t"
                             "vpxord %%zmm29, %%zmm29, %%zmm29\n\t"
                             "vpxord %%zmm30, %%zmm30, %%zmm30\n\t"
                             "vpxord %%zmm31, %%zmm31, %%zmm31\n\t"
                             "kxorw %%k0, %%k0, %%k0\n\t"
                             "kxorw %%k1, %%k1, %%k1\n\t"
                             "kxorw %%k2, %%k2, %%k2\n\t"
                             "kxorw %%k3, %%k3, %%k3\n\t"
                             "kxorw %%k4, %%k4, %%k4\n\t"
                             "kxorw %%k5, %%k5, %%k5\n\t"
                             "kxorw %%k6, %%k6, %%k6\n\t"
                             "kxorw %%k7, %%k7, %%k7"
                             :
                             :);
        [[fallthrough]]; // and the YMM registers with the processors that have only those
    case VectorRegisters::AVX:
        __asm__ __volatile__("vzeroall" ::: KOLVANE_XMM_REGISTERS);
        break;
    case VectorRegisters::SSE:
        __asm__ __volatile__("xorps %%xmm0, %%xmm0\n\t"
                             "xorps %%xmm1, %%xmm1\n\t"
                             "xorps %%xmm2, %%xmm2\n\t"
                             "xorps %%xmm3, %%xmm3\n\t"
                             "xorps %%xmm4, %%xmm4\n\t"
                             "xorps %%xmm5, %%xmm5\n\t"
                             "xorps %%xmm6, %%xmm6\n\t"
                             "xorps %%xmm7, %%xmm7\n\t"
                             "xorps %%xmm8, %%xmm8\n\t"
                             "xorps %%xmm9, %%xmm9\n\t"
                             "xorps %%xmm10, %%xmm10\n\t"
                             "xorps %%xmm11, %%xmm11\n\t"
                             "xorps %%xmm12, %%xmm12\n\t"
                             "xorps %%xmm13, %%xmm13\n\t"
                             "xorps %%xmm14, %%xmm14\n\t"
                             "xorps %%xmm15, %%xmm15" ::
                                 : KOLVANE_XMM_REGISTERS);
        break;
    }
#endif
}

#undef KOLVANE_XMM_REGISTERS
