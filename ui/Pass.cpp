#include "Pass.h"

#include "Codepage.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using HexGroup = std::array<char16_t, 5>;

// The group of one byte: its value in base 16 without leading zeros, the
// letters upper case, "0x0" before one digit or "0x" before two, a blank after.
constexpr HexGroup MakeGroup(unsigned value) {
    constexpr char16_t Digits[] = u"0123456789abcdef";
    char16_t base16[2] = {};
    int digits = 0;
    if (value >= 16)
        base16[digits++] = Digits[value / 16];
    base16[digits++] = Digits[value % 16];
    for (auto& c : base16)
        if (c >= u'a' && c <= u'f')
            c = static_cast<char16_t>(c - u'a' + u'A');
    if (digits == 1)
        return {u'0', u'x', u'0', base16[0], u' '};
    return {u'0', u'x', base16[0], base16[1], u' '};
}

constexpr std::array<HexGroup, 256> MakeGroups() {
    std::array<HexGroup, 256> groups{};
    for (unsigned v = 0; v < 256; ++v)
        groups[v] = MakeGroup(v);
    return groups;
}

constexpr std::array<HexGroup, 256> Groups = MakeGroups();

static_assert(Groups[0x0A] == HexGroup{u'0', u'x', u'0', u'A', u' '});
static_assert(Groups[0xFF] == HexGroup{u'0', u'x', u'F', u'F', u' '});

#if defined(__x86_64__) || defined(__i386__)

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

__attribute__((target("avx2"))) std::uint32_t HexGroupsAVX2(const std::uint8_t* in, std::uint32_t n,
                                                            char16_t* out) {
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

// Writes the groups of a leading run of whole 16-byte pieces of in and
// returns how many bytes it has done; the rest is left to the caller.
std::uint32_t WideHexGroups(const std::uint8_t* in, std::uint32_t n, char16_t* out) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? HexGroupsAVX2(in, n, out) : 0;
}

#else

std::uint32_t WideHexGroups(const std::uint8_t*, std::uint32_t, char16_t*) {
    return 0;
}

#endif

} // namespace

QString CipherHexText(const IDEACipher& cipher) {
    const std::uint32_t n = cipher.Length();
    QString text(static_cast<qsizetype>(n) * 5, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // The bulk goes 16 bytes at a time where the processor can; the array is
    // read directly for it, as element access per byte would undo the gain.
    const std::uint32_t done = WideHexGroups(cipher.Buf, n, out);
    out += std::size_t{done} * 5;
    // Stores of char16_t, not memcpy: a byte-wise store may alias the
    // cipher's own fields, and the compiler would read them again for every
    // byte.
    for (std::uint32_t i = done; i < n; ++i, out += 5) {
        const HexGroup& group = Groups[cipher[i]];
        out[0] = group[0];
        out[1] = group[1];
        out[2] = group[2];
        out[3] = group[3];
        out[4] = group[4];
    }
    return text;
}

QString DecipheredText(const char* bytes, std::uint32_t count) {
    if (count == 0)
        return QString();
    const void* zero = std::memchr(bytes, 0, count);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : count;
    return Windows1252Text(bytes, length);
}

PassTexts RunPass(IDEAEngine& engine, const QByteArray& plaintext) {
    // A text too long for a 32-bit length goes in as the largest length,
    // which Encrypt refuses, rather than cut short.
    constexpr auto Max = std::numeric_limits<std::uint32_t>::max();
    const auto length =
        static_cast<std::uint32_t>(plaintext.size() > qsizetype{Max} ? Max : plaintext.size());

    IDEACipher cipher;
    engine.Encrypt(plaintext.constData(), cipher, length);
    PassTexts texts;
    texts.CipherHex = CipherHexText(cipher);
    texts.Cipher = QByteArray(reinterpret_cast<const char*>(cipher.Buf),
                              static_cast<qsizetype>(cipher.Length()));

    char* raw = nullptr;
    engine.Decrypt(cipher, raw);
    const std::unique_ptr<char[]> deciphered(raw);
    texts.Deciphered = DecipheredText(deciphered.get(), cipher.Length());
    return texts;
}
