// The texts of one pass, the hex text and the deciphered text, against
// plain reference forms. The input is a container's bytes, of any length;
// after a 16-byte user key, also a plaintext for a whole pass.

#include "Check.h"
#include "Windows1252.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/BlockByBlock.h"
#include "tests/ExpectedHex.h"
#include "text/Pass.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace {

QString ReferenceHex(const std::uint8_t* bytes, std::size_t count) {
    return QString::fromLatin1(HexOf(bytes, count));
}

// The bytes up to the first zero byte.
QString ReferenceDeciphered(const char* bytes, std::size_t count) {
    std::size_t n = 0;
    while (n < count && bytes[n] != 0)
        ++n;
    return ReferenceText(bytes, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IDEACipher cipher;
    cipher.Allocate(static_cast<std::uint32_t>(size));
    if (size != 0)
        std::memcpy(cipher.Buf, data, size);
    FUZZ_CHECK(HexText(cipher.Buf, cipher.Length()) == ReferenceHex(data, size));
    const char* bytes = reinterpret_cast<const char*>(data);
    FUZZ_CHECK(DecipheredText(bytes, static_cast<std::uint32_t>(size)) ==
               ReferenceDeciphered(bytes, size));

    if (size < 16)
        return 0;
    IDEAKey key;
    std::memcpy(key.UserKey, data, 16);
    key.ExpandKey();
    IDEAEngine engine(&key);
    const QByteArray plaintext(bytes + 16, static_cast<qsizetype>(size - 16));
    const Pass pass(engine, plaintext);
    const QByteArray cipherBytes = pass.CipherBytes();

    const auto blocks = CipherBlockByBlock(
        plaintext.constData(), static_cast<std::size_t>(plaintext.size()), key.EncryptSubkeys());
    FUZZ_CHECK(HexText(reinterpret_cast<const std::uint8_t*>(cipherBytes.constData()),
                       static_cast<std::uint32_t>(cipherBytes.size())) ==
               ReferenceHex(blocks.data(), blocks.size()));
    FUZZ_CHECK(
        pass.Deciphered() ==
        ReferenceDeciphered(plaintext.constData(), static_cast<std::size_t>(plaintext.size())));
    return 0;
}
