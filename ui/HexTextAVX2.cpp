// Compiled with -mavx2, and called only where the processor has AVX2.

#include "HexTextAVX2.h"

#include <immintrin.h>

namespace {

// Where each of the 80 characters of 16 groups comes from: the digit pairs
// of bytes 0..7, those of bytes 8..15, or the fixed "0x" and blank. A shuffle
// index with its high bit set yields 0, so the three sources can be ORed.
struct WideHexPlan {
    std::uint8_t FromFirst[80];
    std::uint8_t FromSecond[80];
    std::uint8_t Fixed[80];
};

constexpr WideHexPlan MakeWideHexPlan() {
    WideHexPlan plan{};
    for (int p = 0; p < 80; ++p) {
        const int byte = p / 5;
        const int column = p % 5;
        plan.FromFirst[p] = plan.FromSecond[p] = 0x80;
        plan.Fixed[p] = column == 0 ? '0' : column == 1 ? 'x' : column == 4 ? ' ' : 0;
        if (column == 2 || column == 3) {
            const auto index = static_cast<std::uint8_t>(2 * (byte % 8) + (column - 2));
            (byte < 8 ? plan.FromFirst : plan.FromSecond)[p] = index;
        }
    }
    return plan;
}

constexpr WideHexPlan Plan = MakeWideHexPlan();

} // namespace

std::uint32_t HexGroupsAVX2(const std::uint8_t* in, std::uint32_t n, char16_t* out) {
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B',
                                         'C', 'D', 'E', 'F');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    std::uint32_t i = 0;
    for (; n - i >= 16; i += 16, out += 80) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high =
            _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
        const __m128i first = _mm_unpacklo_epi8(high, low);
        const __m128i second = _mm_unpackhi_epi8(high, low);
        for (int chunk = 0; chunk < 5; ++chunk) {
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
