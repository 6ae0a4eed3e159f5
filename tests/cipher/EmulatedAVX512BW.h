#pragma once

// Included before cipher/IDEABlocksAVX512.cpp in the tests' second build of
// the cipher core, which is compiled without -mavx512bw: SIMDe's portable
// forms of the AVX-512 intrinsics under their own names, so that the file's
// rounds run, lane by lane the same, on a processor without AVX-512BW.
//
// The processor's own header comes first, so that the file's include of it
// finds it done and SIMDe takes its vector types from it.
#include <immintrin.h>

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>
#include <cstring>

// What SIMDe 0.7.4 lacks, from what it has.
namespace EmulatedAVX512BW {

inline simde__m512i MulhiEpu16(simde__m512i a, simde__m512i b) {
    std::uint16_t x[32], y[32];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    for (int i = 0; i < 32; ++i)
        x[i] = static_cast<std::uint16_t>((std::uint32_t{x[i]} * y[i]) >> 16);
    std::memcpy(&a, x, sizeof x);
    return a;
}

inline simde__m512i MaskSubEpi16(simde__m512i src, simde__mmask32 k, simde__m512i a,
                                 simde__m512i b) {
    return simde_mm512_mask_mov_epi16(src, k, simde_mm512_sub_epi16(a, b));
}

inline simde__mmask32 CmpeqEpi16Mask(simde__m512i a, simde__m512i b) {
    return simde_mm512_cmple_epu16_mask(a, b) & simde_mm512_cmpge_epu16_mask(a, b);
}

// A plain store: what the processor does with the caches is no matter here.
inline void StreamSi512(void* p, simde__m512i v) {
    simde_mm512_storeu_si512(p, v);
}

} // namespace EmulatedAVX512BW

// Clang's header defines some of them as macros.
#undef _mm512_mulhi_epu16
#undef _mm512_mask_sub_epi16
#undef _mm512_cmpeq_epi16_mask
#undef _mm512_stream_si512
#define _mm512_mulhi_epu16 EmulatedAVX512BW::MulhiEpu16
#define _mm512_mask_sub_epi16 EmulatedAVX512BW::MaskSubEpi16
#define _mm512_cmpeq_epi16_mask EmulatedAVX512BW::CmpeqEpi16Mask
#define _mm512_stream_si512 EmulatedAVX512BW::StreamSi512
