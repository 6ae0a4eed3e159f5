// Compiled with -mavx2, and called only where the processor has AVX2.

#include "HexTextAVX2.h"

#include "HexGroup.h"

#include <immintrin.h>

namespace {

constexpr int GroupChars = sizeof HexGroupLayout;
// The characters of 16 groups, in 16-byte chunks.
constexpr int WideChars = 16 * GroupChars;
static_assert(WideChars % 16 == 0);

// Where each of the characters of 16 groups comes from: the digit pairs of
// bytes 0..7, those of bytes 8..15, or the layout's fixed characters. A
// shuffle index with its high bit set yields 0, so the three sources can be
// ORed.
struct WideHexPlan {
    std::uint8_t FromFirst[WideChars];
    std::uint8_t FromSecond[WideChars];
    std::uint8_t Fixed[WideChars];
};

constexpr WideHexPlan MakeWideHexPlan() {
    WideHexPlan plan{};
    for (int p = 0; p < WideChars; ++p) {
        const int byte = p / GroupChars;
        const int column = p % GroupChars;
        plan.FromFirst[p] = plan.FromSecond[p] = 0x80;
        plan.Fixed[p] = static_cast<std::uint8_t>(HexGroupLayout[column]);
        if (column == HexHighDigitColumn || column == HexLowDigitColumn) {
            const auto index =
                static_cast<std::uint8_t>(2 * (byte % 8) + (column == HexLowDigitColumn));
            (byte < 8 ? plan.FromFirst : plan.FromSecond)[p] = index;
        }
    }
    return plan;
}

constexpr WideHexPlan Plan = MakeWideHexPlan();

} // namespace

std::uint32_t HexGroupsAVX2(const std::uint8_t* in, std::uint32_t n, char16_t* out) {
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(HexDigits));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::uint32_t i = 0;
    for (; n - i >= 16; i += 16, out += WideChars) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high =
            _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
        const __m128i first = _mm_unpacklo_epi8(high, low);
        const __m128i second = _mm_unpackhi_epi8(high, low);
        for (int chunk = 0; chunk < WideChars / 16; ++chunk) {
            const auto plan = [chunk](const std::uint8_t* table) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * chunk));
            };
            const __m128i chars =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, plan(Plan.FromFirst)),
                                          _mm_shuffle_epi8(second, plan(Plan.FromSecond))),
                             plan(Plan.Fixed));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * chunk),
                                _mm256_cvtepu8_epi16(chars));
        }
    }
    return i;
}
