/*
 * Checks the CBC mode of IDEAEngine against a plain chaining loop built on the single-block
 * cipher. The fixture inherits key, engine and vector, and a shared helper runs EncryptCBC and
 * DecryptCBC over the lengths and processor paths. Further tests cover the effect of the vector on
 * the blocks and the state left behind when a call throws.
 */
#include "ModeOnEveryPath.h"
#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/XNoIDEAKey.h"
#include "cipher/XPlaintextTooLong.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CBC : public ModeWithVector {
protected:
    CBC() : ModeWithVector(21) {}

    Bytes RandomBytes(std::size_t n) { return ::RandomBytes(n, rng); }

    // The vector is taken as a reference to an array of exactly 8 bytes, so a buffer of another
    // size does not compile.
    Bytes Encipher(const Bytes& plain, const std::uint8_t (&with)[8]) {
        IDEACipher cipher;
        engine.EncryptCBC(reinterpret_cast<const char*>(plain.data()), cipher,
                          static_cast<std::uint32_t>(plain.size()), with);
        return {cipher.Buf, cipher.Buf + cipher.Len};
    }
};

// The mode as it is defined: C[i] = E(P[i] xor C[i-1]), C[-1] the vector, the
// last plaintext block filled up with zeros.
Bytes ByDefinition(const Bytes& plain, const std::uint8_t* iv, const std::uint16_t* subkeys) {
    Bytes out((plain.size() + 7) / 8 * 8, 0);
    for (std::size_t i = 0; i < plain.size(); ++i)
        out[i] = plain[i];
    for (std::size_t at = 0; at < out.size(); at += 8) {
        // out is enciphered in place from front to back, so the 8 bytes before at are already
        // ciphertext when they are needed. Block 0 has no predecessor and takes the vector.
        const std::uint8_t* previous = at == 0 ? iv : out.data() + at - 8;
        for (int i = 0; i < 8; ++i)
            out[at + i] ^= previous[i];
        IDEAEngine::CipherBlock(out.data() + at, out.data() + at, subkeys);
    }
    return out;
}

} // namespace

TEST_F(CBC, EnciphersAsDefinedAndDeciphersOnEveryPathAndLength) {
    // Every length of a few blocks around the widest path's width.
    ExpectTheModeOnEveryPathAndLength(
        engine, iv, &IDEAEngine::EncryptCBC, &IDEAEngine::DecryptCBC, RandomBytes(300),
        [&](const Bytes& part) { return ByDefinition(part, iv, key.EncryptSubkeys()); });
}

TEST_F(CBC, EqualBlocksDifferAndTheVectorChangesEveryBlock) {
    const Bytes same(64, 'x');
    const Bytes cipher = Encipher(same, iv);
    for (std::size_t at = 8; at < cipher.size(); at += 8)
        EXPECT_NE(std::memcmp(cipher.data(), cipher.data() + at, 8), 0) << at;

    std::uint8_t other[8];
    std::memcpy(other, iv, 8);
    // One flipped bit is enough: a block cipher maps different inputs to different outputs, so the
    // first ciphertext block must differ, and through the chaining each later one as well.
    other[7] ^= 1;
    const Bytes changed = Encipher(same, other);
    for (std::size_t at = 0; at < cipher.size(); at += 8)
        EXPECT_NE(std::memcmp(cipher.data() + at, changed.data() + at, 8), 0) << at;

    // A wrong vector spoils only the first block.
    IDEACipher container;
    engine.EncryptCBC(reinterpret_cast<const char*>(same.data()), container, 64, iv);
    char* back = nullptr;
    engine.DecryptCBC(container, back, other);
    const std::unique_ptr<char[]> owned(back);
    // Deciphering XORs the vector into block 0 only; the 56 bytes after it depend on ciphertext
    // blocks alone, which are unchanged.
    EXPECT_NE(std::memcmp(back, same.data(), 8), 0);
    EXPECT_EQ(std::memcmp(back + 8, same.data() + 8, 56), 0);
}

TEST_F(CBC, FailsAsEncryptAndDecryptDo) {
    IDEACipher cipher;
    engine.EncryptCBC("abc", cipher, 3, iv);
    ASSERT_EQ(cipher.Len, 8u);

    IDEAEngine keyless(nullptr);
    EXPECT_THROW(keyless.EncryptCBC("abc", cipher, 3, iv), XNoIDEAKey);
    // Only three bytes stand behind this length, so it has to be refused before the text is read.
    // The container must keep its 8 bytes from the first call.
    EXPECT_THROW(engine.EncryptCBC("abc", cipher, 0xFFFFFFF9u, iv), XPlaintextTooLong);
    EXPECT_EQ(cipher.Len, 8u);
    char* plain = nullptr;
    EXPECT_THROW(keyless.DecryptCBC(cipher, plain, iv), XNoIDEAKey);
    EXPECT_EQ(plain, nullptr);
}
