// Compiled with -mavx2: 16 blocks in the sixteen 16-bit lanes of a YMM register.

#include "IDEABlocksWide.h"
#include "KeyTrialWide.h"

#include <immintrin.h>

namespace {

struct AVX2 {
    using Vec = __m256i;
    static constexpr std::size_t Lanes = 16;

    static Vec Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vec v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static void StoreStreaming(std::uint8_t* p, Vec v) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static void FenceStores() { _mm_sfence(); }
    static Vec Splat(std::uint16_t w) { return _mm256_set1_epi16(static_cast<short>(w)); }

    static Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }

    // The three steps of IDEABlocksWide.h.
    static Vec MulMod65537(Vec a, Vec b) {
        const Vec lo = _mm256_mullo_epi16(a, b);
        const Vec hi = _mm256_mulhi_epu16(a, b);
        const Vec loAtMostHi =
            _mm256_cmpeq_epi16(_mm256_subs_epu16(lo, hi), _mm256_setzero_si256());
        const Vec r = _mm256_sub_epi16(_mm256_sub_epi16(lo, hi), loAtMostHi);
        const Vec zeroProduct = _mm256_cmpeq_epi16(lo, hi);
        return _mm256_sub_epi16(r, _mm256_and_si256(zeroProduct, _mm256_add_epi16(a, b)));
    }

    static Vec UnpackLo16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
    static Vec UnpackHi16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
    static Vec UnpackLo32(Vec a, Vec b) { return _mm256_unpacklo_epi32(a, b); }
    static Vec UnpackHi32(Vec a, Vec b) { return _mm256_unpackhi_epi32(a, b); }
    static Vec UnpackLo64(Vec a, Vec b) { return _mm256_unpacklo_epi64(a, b); }
    static Vec UnpackHi64(Vec a, Vec b) { return _mm256_unpackhi_epi64(a, b); }

    static Vec SwapBytes16(Vec v) {
        const Vec swap = _mm256_set_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, //
                                         14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
        return _mm256_shuffle_epi8(v, swap);
    }
};

} // namespace

// The function of the path's row in IDEABlocks.cpp: eight groups side by
// side, their words more than the 16 registers hold, the subkeys read from
// the frame by the instructions that use them.
namespace IDEABlocks {
std::size_t CipherBlocksAVX2(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks,
                             const std::uint16_t* subkeys) {
    return CipherBlocksPath<AVX2, 8, SubkeysInFrame>(in, out, blocks, subkeys);
}
} // namespace IDEABlocks

// The key trial's operations beyond the rounds' (KeyTrialWide.h).
namespace {
struct AVX2Trial : AVX2 {
    static Vec Window(Vec high, Vec low, int r) {
        return _mm256_xor_si256(_mm256_sll_epi16(high, _mm_cvtsi32_si128(r)),
                                _mm256_srl_epi16(low, _mm_cvtsi32_si128(16 - r)));
    }

    // Lane j of the low half holds key 2 j, of the high half key 2 j + 1:
    // interleaved, the halves give the keys in order.
    static std::uint32_t ZeroLanes(Vec a, Vec b, Vec c, Vec d) {
        const Vec any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        const Vec zero = _mm256_cmpeq_epi16(any, _mm256_setzero_si256());
        const __m128i low = _mm256_castsi256_si128(zero);
        const __m128i high = _mm256_extracti128_si256(zero, 1);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high))));
    }
};
} // namespace

// The function of the key trial's row in KeyTrial.cpp: two groups of
// sixteen keys at a time, which spill less than four and are as fast.
namespace KeyTrial {
std::uint64_t MatchingKeysAVX2(const std::uint8_t (*userKeys)[16], std::size_t count,
                               const std::uint8_t* plain, const std::uint8_t* cipher) {
    return MatchingKeysWide<AVX2Trial, 2>(userKeys, count, plain, cipher);
}
} // namespace KeyTrial
