// Compiled with -mavx2: 16 blocks in the sixteen 16-bit lanes of a YMM register.

#include "IDEABlocksWide.h"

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
