#include "IDEABlocks.h"

// Plain C++ for every processor. One block's rounds are a long chain of
// dependent multiplications; running several independent blocks in step
// lets the processor overlap their chains.

namespace {

// Words are held in 32 bits with the upper half kept zero, so no step pays
// for a conversion; a word 0 stands for 65536 in every multiplication.
using Word = std::uint32_t;

Word AddMod65536(Word a, Word b) {
    return (a + b) & 0xFFFF;
}

// a * b modulo 65537 without a branch on either value. With both nonzero,
// 65537 = 65536 + 1 gives lo - hi, plus 65537 once when that is negative. The
// product is 0 exactly when a or b stands for 65536, and then the result is
// 1 - a - b (65536 * x = -x), which is 1 minus the other operand, a ^ b.
Word MulMod65537(Word a, Word b) {
    const Word p = a * b;
    const Word d = (p & 0xFFFF) - (p >> 16);
    const Word product = d + (d >> 31);
    const Word zero = 0u - Word{p == 0};
    return (product + ((1u - (a ^ b)) & zero)) & 0xFFFF;
}

Word ReadWord(const std::uint8_t* p) {
    return Word{p[0]} << 8 | p[1];
}

void WriteWord(std::uint8_t* p, Word w) {
    p[0] = static_cast<std::uint8_t>(w >> 8);
    p[1] = static_cast<std::uint8_t>(w);
}

template <int N>
void CipherInStep(const std::uint8_t* in, std::uint8_t* out, const std::uint16_t* subkeys) {
    Word x1[N], x2[N], x3[N], x4[N];
#pragma GCC unroll 8
    for (int b = 0; b < N; ++b) {
        x1[b] = ReadWord(in + 8 * b);
        x2[b] = ReadWord(in + 8 * b + 2);
        x3[b] = ReadWord(in + 8 * b + 4);
        x4[b] = ReadWord(in + 8 * b + 6);
    }

    const std::uint16_t* k = subkeys;
    for (int round = 0; round < 8; ++round, k += 6) {
#pragma GCC unroll 8
        for (int b = 0; b < N; ++b) {
            x1[b] = MulMod65537(x1[b], k[0]);
            x2[b] = AddMod65536(x2[b], k[1]);
            x3[b] = AddMod65536(x3[b], k[2]);
            x4[b] = MulMod65537(x4[b], k[3]);

            const Word s3 = x3[b];
            x3[b] = MulMod65537(x3[b] ^ x1[b], k[4]);
            const Word s2 = x2[b];
            x2[b] = MulMod65537(AddMod65536(x2[b] ^ x4[b], x3[b]), k[5]);
            x3[b] = AddMod65536(x3[b], x2[b]);

            x1[b] ^= x2[b];
            x4[b] ^= x3[b];
            // The inner words leave the round exchanged.
            x2[b] ^= s3;
            x3[b] ^= s2;
        }
    }

#pragma GCC unroll 8
    for (int b = 0; b < N; ++b) {
        // x3 before x2 undoes the exchange of the last round.
        WriteWord(out + 8 * b, MulMod65537(x1[b], k[0]));
        WriteWord(out + 8 * b + 2, AddMod65536(x3[b], k[1]));
        WriteWord(out + 8 * b + 4, AddMod65536(x2[b], k[2]));
        WriteWord(out + 8 * b + 6, MulMod65537(x4[b], k[3]));
    }
}

} // namespace

std::size_t IDEABlocks::CipherBlocksPortable(const std::uint8_t* in, std::uint8_t* out,
                                             std::size_t blocks, const std::uint16_t* subkeys) {
    constexpr int Step = 4;
    std::size_t b = 0;
    for (; blocks - b >= Step; b += Step)
        CipherInStep<Step>(in + 8 * b, out + 8 * b, subkeys);
    for (; b < blocks; ++b)
        CipherInStep<1>(in + 8 * b, out + 8 * b, subkeys);
    return blocks;
}
