// Compiled with -mavx512bw: 32 blocks in the thirty-two 16-bit lanes of a ZMM
// register.

#include "IDEABlocksWide.h"
#include "KeyTrialWide.h"

// GCC 12's own unpack intrinsics read a deliberately undefined register and
// warn about it wherever they are inlined (as maybe or as surely
// uninitialised, depending on what it inlines where), so in all of this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

namespace {

struct AVX512 {
    using Vec = __m512i;
    static constexpr std::size_t Lanes = 32;

    static Vec Load(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint8_t* p, Vec v) { _mm512_storeu_si512(p, v); }
    static void StoreStreaming(std::uint8_t* p, Vec v) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    }
    static void FenceStores() { _mm_sfence(); }
    static Vec Splat(std::uint16_t w) { return _mm512_set1_epi16(static_cast<short>(w)); }

    static Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }

    // The three steps of IDEABlocksWide.h in seven instructions, without a
    // comparison on the chain from a to the result: only a is asked whether
    // it is 0, while the product is formed, and lo < hi comes as a number.
    // A subkey of 0 (65536) needs no question of its own: its lanes take hi
    // from b' = 65535 and an addend capped at 0 (see there). What is made
    // of b alone is the same for every group the round multiplies by it.
    static Vec MulMod65537(Vec a, Vec b) {
        const Vec one = _mm512_set1_epi16(1);
        const Vec bForHi = _mm512_max_epu16(b, _mm512_sub_epi16(b, one));
        const Vec addendCap = _mm512_min_epu16(b, one);
        const Vec zeroA = _mm512_sub_epi16(one, b);
        return Steps2And3(_mm512_mullo_epi16(a, b), _mm512_mulhi_epu16(a, bForHi), addendCap,
                          _mm512_test_epi16_mask(a, a), zeroA);
    }

    // Steps 2 and 3 from the halves of the product: lo - hi plus the addend
    // (min(hi - lo saturated at 0, cap)) in the lanes of the mask, instead
    // elsewhere.
    static Vec Steps2And3(Vec lo, Vec hi, Vec cap, __mmask32 mask, Vec instead) {
        const Vec addend = _mm512_min_epu16(_mm512_subs_epu16(hi, lo), cap);
        return _mm512_mask_add_epi16(instead, mask, _mm512_sub_epi16(lo, hi), addend);
    }

    static Vec UnpackLo16(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm512_unpackhi_epi16(a, b); }
    static Vec UnpackLo32(Vec a, Vec b) { return _mm512_unpacklo_epi32(a, b); }
    static Vec UnpackHi32(Vec a, Vec b) { return _mm512_unpackhi_epi32(a, b); }
    static Vec UnpackLo64(Vec a, Vec b) { return _mm512_unpacklo_epi64(a, b); }
    static Vec UnpackHi64(Vec a, Vec b) { return _mm512_unpackhi_epi64(a, b); }

    static Vec SwapBytes16(Vec v) {
        const Vec swap = _mm512_set4_epi32(0x0E0F0C0D, 0x0A0B0809, 0x06070405, 0x02030001);
        return _mm512_shuffle_epi8(v, swap);
    }
};

} // namespace

// The function of the path's row in IDEABlocks.cpp. Six groups side by side
// keep the multipliers busy while each group's three multiplications of a
// round wait for one another; the subkeys come from the table, into
// registers, as there are 32 of them.
namespace IDEABlocks {
std::size_t CipherBlocksAVX512(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                               const std::uint16_t* subkeys) {
    return CipherBlocksPath<AVX512, 6, SubkeysFromTable>(in, out, blocks, subkeys);
}
} // namespace IDEABlocks

// The key trial's operations beyond the rounds' (KeyTrialWide.h).
namespace {
struct AVX512Trial : AVX512 {
    // A trial's subkeys differ from lane to lane and serve one block each,
    // so nothing made of b alone is shared: asking b too whether it is 0
    // (and taking 1 - b - a there) is one instruction fewer than the block
    // paths' way of folding it in.
    static Vec MulMod65537(Vec a, Vec b) {
        const Vec one = _mm512_set1_epi16(1);
        const __mmask32 neitherZero =
            _mm512_mask_test_epi16_mask(_mm512_test_epi16_mask(b, b), a, a);
        const Vec zeroProduct = _mm512_sub_epi16(_mm512_sub_epi16(one, b), a);
        return Steps2And3(_mm512_mullo_epi16(a, b), _mm512_mulhi_epu16(a, b), one, neitherZero,
                          zeroProduct);
    }

    static Vec Window(Vec high, Vec low, int r) {
        return _mm512_xor_si512(_mm512_sll_epi16(high, _mm_cvtsi32_si128(r)),
                                _mm512_srl_epi16(low, _mm_cvtsi32_si128(16 - r)));
    }

    // Lane 8 h + j holds key 4 j + h: lane k of the permuted words is key k.
    static std::uint32_t ZeroLanes(Vec a, Vec b, Vec c, Vec d) {
        const Vec v = _mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, d));
        alignas(64) static constexpr std::uint16_t KeyOrder[32] = {
            0, 8,  16, 24, 1, 9,  17, 25, 2, 10, 18, 26, 3, 11, 19, 27,
            4, 12, 20, 28, 5, 13, 21, 29, 6, 14, 22, 30, 7, 15, 23, 31};
        const Vec inOrder = _mm512_permutexvar_epi16(_mm512_load_si512(KeyOrder), v);
        return ~static_cast<std::uint32_t>(_mm512_test_epi16_mask(inOrder, inOrder));
    }
};
} // namespace

// The function of the key trial's row in KeyTrial.cpp: two groups of
// thirty-two keys.
namespace KeyTrial {
std::uint64_t MatchingKeysAVX512(const std::uint8_t (*userKeys)[16], std::size_t count,
                                 const std::uint8_t* plain, const std::uint8_t* cipher) {
    return MatchingKeysWide<AVX512Trial, 2>(userKeys, count, plain, cipher);
}
} // namespace KeyTrial

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
