#pragma once

// Internal to the cipher core: the one-word multiplication of IDEAEngine::Mul,
// inline, for the rounds of IDEAEngine and the key schedule of IDEAKey.

#include <cstdint>

// a * b modulo 65537, the word 0 standing for 65536, without a branch on the
// values. With lo and hi the halves of the 32-bit product, a * b = lo - hi
// modulo 65537, so the result is lo - hi, plus 1 where the subtraction
// borrows (lo < hi: 65537 added back is 1 modulo 65536). The product is 0
// exactly when a or b stands for 65536; then lo = hi = 0 and the result is
// 1 - a - b (65536 * x = -x, 65536 * 65536 = 1), added as a term that is 0
// for every other product. The rounds take one multiplication after another,
// so what counts is the length of that chain: the zero case is told from a
// and b, while they are multiplied, and the borrow is the subtraction's own.
inline std::uint16_t MulMod65537(std::uint16_t a, std::uint16_t b) {
    const std::uint32_t p = std::uint32_t{a} * b;
    const std::uint32_t zeroFactor = (0u - std::uint32_t{a < 1u}) | (0u - std::uint32_t{b < 1u});
    const std::uint32_t zeroProduct = (1u - a - b) & zeroFactor;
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
