#pragma once

// Internal to the cipher core: the one-word multiplication of IDEAEngine::Mul,
// inline, for the rounds of IDEAEngine and the key schedule of IDEAKey.

#include <cstdint>

// The term that a * b modulo 65537 takes where a or b is the word 0 standing
// for 65536, and 0 for every other pair: there the product is 0 and the
// result is 1 - a - b (65536 * x = -x, 65536 * 65536 = 1). It is told from
// a and b, while they are multiplied, not from the product.
inline std::uint32_t ZeroProductTerm(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t zeroFactor = (0u - std::uint32_t{a < 1u}) | (0u - std::uint32_t{b < 1u});
    return (1u - a - b) & zeroFactor;
}

// a * b modulo 65537, the word 0 standing for 65536, without a branch on the
// values. With lo and hi the halves of the 32-bit product, a * b = lo - hi
// modulo 65537, so the result is lo - hi, plus 1 where the subtraction
// borrows (lo < hi: 65537 added back is 1 modulo 65536). The product is 0
// exactly when a or b stands for 65536; then lo = hi = 0 and the result is
// ZeroProductTerm, added as a term that is 0 for every other product. The
// rounds take one multiplication after another, so what counts is the length
// of that chain, and the borrow is the subtraction's own.
inline std::uint16_t MulMod65537(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t p = std::uint32_t{a} * b;
    const std::uint32_t zeroProduct = ZeroProductTerm(a, b);
    const auto lo = static_cast<std::uint16_t>(p);
    const auto hi = static_cast<std::uint16_t>(p >> 16);
#if defined(__GNUC__)
    // GCC keeps the borrow in the carry flag this way (a 16-bit sub, then adc).
    std::uint16_t difference = 0;
    const bool borrows = __builtin_sub_overflow(lo, hi, &difference);
#else
    const auto difference = static_cast<std::uint16_t>(lo - hi);
    const bool borrows = lo < hi;
#endif
    return static_cast<std::uint16_t>(difference + zeroProduct + borrows);
}

// The same two operations on words that a 32-bit register holds zero-extended,
// as the one-block rounds keep them: a and b below 65536, and so is the
// result. MulMod65537 leaves its 16-bit result above the product's high
// half, so every multiplication after it first zero-extends its factor, a
// cycle of the chain each time; these leave the register's upper half zero
// instead, at no cost: the multiplication takes lo zero-extended while it
// shifts hi down, both at once, and subtracts in the low half of lo's
// register; the addition adds in the low half. Six cycles of the chain a
// multiplication instead of seven. Elsewhere than on x86-64 with GCC or
// Clang, plain forms of the same.
inline std::uint32_t MulHeldWords(std::uint32_t a, std::uint32_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint32_t p = a * b;
    const std::uint32_t zeroProduct = ZeroProductTerm(a, b);
    std::uint32_t r;
    __asm__("movzwl %w[p], %[r]\n\t"
            "shrl $16, %[p]\n\t"
            "subw %w[p], %w[r]\n\t"
            "adcw %w[z], %w[r]"
            : [r] "=&r"(r), [p] "+r"(p)
            : [z] "r"(zeroProduct)
            : "cc");
    return r;
#else
    return MulMod65537(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
#endif
}

// a + b modulo 65536, both below 65536; b may be a subkey in memory.
inline std::uint32_t AddHeldWords(std::uint32_t a, std::uint16_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
    __asm__("addw %[b], %w[a]" : [a] "+r"(a) : [b] "rm"(b) : "cc");
    return a;
#else
    return (a + b) & 0xFFFFu;
#endif
}
