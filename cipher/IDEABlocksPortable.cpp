#include "Wipe.h"

#include <cstddef>
#include <cstdint>

namespace {

// Two blocks side by side in 64-bit words ("SIMD within a register"): each
// cipher word has a 32-bit lane, block A in the low and block B in the high
// half. The arithmetic below never carries or borrows from one lane into the
// other, so one 64-bit operation does the work of two.
using Pair = std::uint64_t;

constexpr Pair Low16 = 0x0000FFFF0000FFFFu;
constexpr Pair Bit16 = 0x0001000000010000u;
constexpr Pair One = 0x0000000100000001u;
constexpr Pair Two = 0x0000000200000002u;

// Only the low 16 bits of a lane are the word; what is above them is never
// cut off, as nothing reads it: a multiplication takes the low 16 bits, a
// product is below 2^18, an XOR does not widen a lane and an addition of a
// subkey or a product widens it by at most a bit. So in eight rounds no lane
// comes near 2^32, and nothing carries into the other lane.
Pair Add(Pair a, Pair b) {
    return a + b;
}

// Both lanes of a times the factor f (1..65536, what the subkey stands for),
// modulo 65537, where fm1 holds f - 1 in both lanes. With A the factor that a
// stands for, q = A * f - 1 = (A - 1) * f + (f - 1) fits a lane even for
// 65536 * 65536. With q = hi * 65536 + lo, the product is lo - hi + 1 modulo
// 65537; d = lo - hi + 65536 stays positive and its bit 16 tells whether
// lo >= hi, else the 65537 added back counts as 1 more modulo 65536.
Pair MulMod65537(Pair a, std::uint32_t f, Pair fm1) {
    const Pair aMinus1 = (a + Low16) & Low16;
    const Pair q = aMinus1 * f + fm1;
    const Pair lo = q & Low16;
    const Pair hi = (q >> 16) & Low16;
    const Pair d = (lo | Bit16) - hi;
    return d + Two - ((d >> 16) & One);
}

Pair ReadPair(const std::uint8_t* a, const std::uint8_t* b) {
    return Pair{a[0]} << 8 | a[1] | (Pair{b[0]} << 8 | b[1]) << 32;
}

void WritePair(std::uint8_t* a, std::uint8_t* b, Pair w) {
    a[0] = static_cast<std::uint8_t>(w >> 8);
    a[1] = static_cast<std::uint8_t>(w);
    b[0] = static_cast<std::uint8_t>(w >> 40);
    b[1] = static_cast<std::uint8_t>(w >> 32);
}

struct Subkeys {
    std::uint32_t factor[52]; // the multiplied ones as 1..65536
    Pair paired[52];          // the added ones, and factor - 1, in both lanes
};

// N pairs of blocks, 2N blocks from in to out, through the rounds in step:
// one pair's chain of dependent multiplications fills the other's waits.
// With single, one block goes through both lanes.
template <int N>
void CipherPairs(const std::uint8_t* in, std::uint8_t* out, const Subkeys& keys,
                 bool single = false) {
    const std::size_t second = single ? 0 : 8;
    Pair x1[N], x2[N], x3[N], x4[N];
#pragma GCC unroll 4
    for (int n = 0; n < N; ++n) {
        const std::uint8_t* a = in + 16 * n;
        x1[n] = ReadPair(a, a + second);
        x2[n] = ReadPair(a + 2, a + second + 2);
        x3[n] = ReadPair(a + 4, a + second + 4);
        x4[n] = ReadPair(a + 6, a + second + 6);
    }

    const std::uint32_t* f = keys.factor;
    const Pair* p = keys.paired;
    for (int round = 0; round < 8; ++round, f += 6, p += 6) {
#pragma GCC unroll 4
        for (int n = 0; n < N; ++n) {
            x1[n] = MulMod65537(x1[n], f[0], p[0]);
            x2[n] = Add(x2[n], p[1]);
            x3[n] = Add(x3[n], p[2]);
            x4[n] = MulMod65537(x4[n], f[3], p[3]);

            const Pair s3 = x3[n];
            x3[n] = MulMod65537(x3[n] ^ x1[n], f[4], p[4]);
            const Pair s2 = x2[n];
            x2[n] = MulMod65537(Add(x2[n] ^ x4[n], x3[n]), f[5], p[5]);
            x3[n] = Add(x3[n], x2[n]);

            x1[n] ^= x2[n];
            x4[n] ^= x3[n];
            // The inner words leave the round exchanged.
            x2[n] ^= s3;
            x3[n] ^= s2;
        }
    }

#pragma GCC unroll 4
    for (int n = 0; n < N; ++n) {
        std::uint8_t* a = out + 16 * n;
        // x3 before x2 undoes the exchange of the last round.
        WritePair(a, a + second, MulMod65537(x1[n], f[0], p[0]));
        WritePair(a + 2, a + second + 2, Add(x3[n], p[1]));
        WritePair(a + 4, a + second + 4, Add(x2[n], p[2]));
        WritePair(a + 6, a + second + 6, MulMod65537(x4[n], f[3], p[3]));
    }
}

} // namespace

// The function of the path's row in IDEABlocks.cpp.
namespace IDEABlocks {
std::size_t CipherBlocksPortable(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                                 const std::uint16_t* subkeys) {
    if (blocks == 0)
        return 0;
    Subkeys keys;
    for (int i = 0; i < 52; ++i) {
        const bool multiplied = i % 6 == 0 || i % 6 >= 3;
        const std::uint32_t k = subkeys[i];
        keys.factor[i] = ((k - 1) & 0xFFFF) + 1;
        const Pair lane = multiplied ? keys.factor[i] - 1 : k;
        keys.paired[i] = lane | lane << 32;
    }

    constexpr int Pairs = 3;
    std::size_t b = 0;
    for (; blocks - b >= 2 * Pairs; b += 2 * Pairs)
        CipherPairs<Pairs>(in + 8 * b, out + 8 * b, keys);
    for (; blocks - b >= 2; b += 2)
        CipherPairs<1>(in + 8 * b, out + 8 * b, keys);
    if (b < blocks)
        CipherPairs<1>(in + 8 * b, out + 8 * b, keys, true);

    Wipe(&keys, sizeof keys);
    return blocks;
}
} // namespace IDEABlocks
