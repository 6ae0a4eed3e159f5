#include "Pass.h"

#include "Codepage.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using HexGroup = std::array<char16_t, HexGroupChars>;

// The group of one byte, laid out as HexGroupLayout says.
constexpr HexGroup MakeGroup(unsigned value) {
    HexGroup group{};
    for (std::size_t column = 0; column < group.size(); ++column)
        group[column] = static_cast<char16_t>(HexGroupLayout[column]);
    group[HexHighDigitColumn] = static_cast<char16_t>(HexDigits[value / 16]);
    group[HexLowDigitColumn] = static_cast<char16_t>(HexDigits[value % 16]);
    return group;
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

} // namespace

QString HexText(const std::uint8_t* bytes, std::uint32_t n) {
    QString text(static_cast<qsizetype>(n) * HexGroupChars, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // The memo formats only the rows in view, so a plain table serves.
    // Stores of char16_t, not memcpy: a byte-wise store may alias the
    // bytes, and the compiler would read them again for every byte.
    for (std::uint32_t i = 0; i < n; ++i, out += HexGroupChars) {
        const HexGroup& group = Groups[bytes[i]];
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

Pass::Pass(IDEAEngine& engine, const QByteArray& plaintext) : engine(engine) {
    // A text too long for a 32-bit length goes in as the largest length,
    // which Encrypt refuses, rather than cut short.
    constexpr auto Max = std::numeric_limits<std::uint32_t>::max();
    const auto length =
        static_cast<std::uint32_t>(plaintext.size() > qsizetype{Max} ? Max : plaintext.size());
    engine.Encrypt(plaintext.constData(), cipher, length);
}

QByteArray Pass::CipherBytes() const {
    return QByteArray(reinterpret_cast<const char*>(cipher.Buf),
                      static_cast<qsizetype>(cipher.Length()));
}

QString Pass::Deciphered() const {
    char* raw = nullptr;
    engine.Decrypt(cipher, raw);
    const std::unique_ptr<char[]> deciphered(raw);
    return DecipheredText(deciphered.get(), cipher.Length());
}
