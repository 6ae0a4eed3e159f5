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
    // A VEX or EVEX instruction on an XMM register clears the rest of its YMM
    // or ZMM register too, and XORs of a register with itself the processor
    // carries out as it renames them. vzeroall, which would do the first
    // sixteen at once, is a sequence of microcode that costs CipherBlock more
    // than a tenth of its time. vzeroupper at the end, as after vzeroall,
    // tells the processor that the upper halves are clear, for the SSE code
    // that may follow.
    static const VectorRegisters registers = RegistersInUse();
    switch (registers) {
    case VectorRegisters::AVX512:
        __asm__ __volatile__("vpxord %%xmm16, %%xmm16, %%xmm16\n\t"
                             "vpxord %%xmm17, %%xmm17, %%xmm17\n\t"
                             "vpxord %%xmm18, %%xmm18, %%xmm18\n\t"
                             "vpxord %%xmm19, %%xmm19, %%xmm19\n\t"
                             "vpxord %%xmm20, %%xmm20, %%xmm20\n\t"
                             "vpxord %%xmm21, %%xmm21, %%xmm21\n\t"
                             "vpxord %%xmm22, %%xmm22, %%xmm22\n\t"
                             "vpxord %%xmm23, %%xmm23, %%xmm23\n\t"
                             "vpxord %%xmm24, %%xmm24, %%xmm24\n\t"
                             "vpxord %%xmm25, %%xmm25, %%xmm25\n\t"
                             "vpxord %%xmm26, %%xmm26, %%xmm26\n\t"
                             "vpxord %%xmm27, %%xmm27, %%xmm27\n\t"
                             "vpxord %%xmm28, %%xmm28, %%xmm28\n\t"
                             "vpxord %%xmm29, %%xmm29, %%xmm29\n\t"
                             "vpxord %%xmm30, %%xmm30, %%xmm30\n\t"
                             "vpxord %%xmm31, %%xmm31, %%xmm31\n\t"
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
        __asm__ __volatile__("vpxor %%xmm0, %%xmm0, %%xmm0\n\t"
                             "vpxor %%xmm1, %%xmm1, %%xmm1\n\t"
                             "vpxor %%xmm2, %%xmm2, %%xmm2\n\t"
                             "vpxor %%xmm3, %%xmm3, %%xmm3\n\t"
                             "vpxor %%xmm4, %%xmm4, %%xmm4\n\t"
                             "vpxor %%xmm5, %%xmm5, %%xmm5\n\t"
                             "vpxor %%xmm6, %%xmm6, %%xmm6\n\t"
                             "vpxor %%xmm7, %%xmm7, %%xmm7\n\t"
                             "vpxor %%xmm8, %%xmm8, %%xmm8\n\t"
                             "vpxor %%xmm9, %%xmm9, %%xmm9\n\t"
                             "vpxor %%xmm10, %%xmm10, %%xmm10\n\t"
                             "vpxor %%xmm11, %%xmm11, %%xmm11\n\t"
                             "vpxor %%xmm12, %%xmm12, %%xmm12\n\t"
                             "vpxor %%xmm13, %%xmm13, %%xmm13\n\t"
                             "vpxor %%xmm14, %%xmm14, %%xmm14\n\t"
                             "vpxor %%xmm15, %%xmm15, %%xmm15\n\t"
                             "vzeroupper" ::
                                 : KOLVANE_XMM_REGISTERS);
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
