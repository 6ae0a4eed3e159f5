#include "ModeOnEveryPath.h"
#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/XNoIDEAKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class CTR : public ModeWithVector {
protected:
    CTR() : ModeWithVector(34) {}
};

// The mode as it is defined: C[i] = P[i] xor E(iv + i), the counter a 64-bit
// number with its first byte highest, a last partial block XORed with as
// many bytes of its counter's encipherment as it has.
Bytes ByDefinition(const Bytes& plain, const std::uint8_t* iv, const std::uint16_t* subkeys) {
    Bytes out = plain;
    for (std::size_t at = 0; at < plain.size(); at += 8) {
        std::uint8_t counter[8];
        std::memcpy(counter, iv, 8);
        // Add the block's number, byte by byte from the last, with carry.
        unsigned carry = static_cast<unsigned>(at / 8);
        for (int i = 7; i >= 0 && carry != 0; --i) {
            carry += counter[i];
            counter[i] = static_cast<std::uint8_t>(carry);
            carry >>= 8;
        }
        IDEAEngine::CipherBlock(counter, counter, subkeys);
        for (std::size_t i = at; i < plain.size() && i < at + 8; ++i)
            out[i] ^= counter[i - at];
    }
    return out;
}

} // namespace

TEST_F(CTR, EnciphersAsDefinedAndDeciphersOnEveryPathAndLength) {
    // Every length of a few blocks around the widest path's width: no fill,
    // the ciphertext as long as the plaintext.
    ExpectTheModeOnEveryPathAndLength(
        engine, iv, &IDEAEngine::EncryptCTR, &IDEAEngine::DecryptCTR, RandomBytes(300, rng),
        [&](const Bytes& part) { return ByDefinition(part, iv, key.EncryptSubkeys()); });
}

TEST_F(CTR, TheCounterCarriesAndWrapsAround) {
    // Zeros as plaintext: the ciphertext is the enciphered counters.
    const Bytes zeros(16, 0);
    const auto second = [&](std::initializer_list<std::uint8_t> start,
                            std::initializer_list<std::uint8_t> next) {
        std::uint8_t from[8], expected[8];
        std::copy(start.begin(), start.end(), from);
        std::copy(next.begin(), next.end(), expected);
        IDEACipher counted;
        engine.EncryptCTR(reinterpret_cast<const char*>(zeros.data()), counted, 16, from);
        const Bytes cipher(counted.Buf, counted.Buf + counted.Len);
        IDEAEngine::CipherBlock(expected, expected, key.EncryptSubkeys());
        return Bytes(cipher.begin() + 8, cipher.end()) == Bytes(expected, expected + 8);
    };
    EXPECT_TRUE(second({0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(second({1, 2, 3, 4, 5, 6, 0, 0xFF}, {1, 2, 3, 4, 5, 6, 1, 0}));
    EXPECT_TRUE(second({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(second({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CTR, FailsWithoutAKeyAndLeavesItsOutputAlone) {
    IDEACipher cipher;
    engine.EncryptCTR("abc", cipher, 3, iv);
    ASSERT_EQ(cipher.Len, 3u);
    const Bytes before(cipher.Buf, cipher.Buf + 3);

    IDEAEngine keyless(nullptr);
    EXPECT_THROW(keyless.EncryptCTR("xyz", cipher, 3, iv), XNoIDEAKey);
    EXPECT_EQ(Bytes(cipher.Buf, cipher.Buf + cipher.Len), before);
    char* plain = nullptr;
    EXPECT_THROW(keyless.DecryptCTR(cipher, plain, iv), XNoIDEAKey);
    EXPECT_EQ(plain, nullptr);
}
