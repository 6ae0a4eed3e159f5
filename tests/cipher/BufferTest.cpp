/*
 * Checks what IDEAEngine does with buffers when it encrypts and decrypts in ECB mode: lengths,
 * zero padding, replacement of the container's array, and what remains after a refused call. A
 * fixture supplies a key from a fixed seed and an engine bound to it. Text goes through Encrypt
 * into an IDEACipher, whose Buf and Len are then compared with a block-by-block reference or
 * handed to Decrypt. Decrypt returns a new array that the test must release with delete[], mostly
 * through a unique_ptr.
 */
#include "RandomKey.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/XNoIDEAKey.h"
#include "cipher/XPlaintextTooLong.h"
#include "tests/BlockByBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The engine is given the address of key, so key is declared before it and can still be filled in
// by the constructor body afterwards.
class Buffers : public ::testing::Test {
protected:
    IDEAKey key;
    IDEAEngine engine{&key};

    Buffers() {
        std::mt19937 rng(9);
        RandomKey(key, rng);
    }

    // Copies the bytes out, so the result outlives the local container.
    std::vector<std::uint8_t> Encipher(const std::string& text) {
        IDEACipher cipher;
        engine.Encrypt(text.data(), cipher, static_cast<std::uint32_t>(text.size()));
        return {cipher.Buf, cipher.Buf + cipher.Len};
    }

    // The block of up to 8 bytes, zero-filled, through CipherBlock alone.
    std::vector<std::uint8_t> Block(const std::string& bytes) {
        return CipherBlockByBlock(bytes.data(), bytes.size(), key.EncryptSubkeys());
    }
};

} // namespace

// The padded length is (len + 7) / 8 * 8: 9 bytes give 16 / 8 * 8 = 16, while 8 stay 8 and 0 stay
// 0, so no block is added to a text that is already whole.
TEST_F(Buffers, PaddedLengthAndZeroFilledLastBlock) {
    struct Case {
        std::uint32_t len, padded;
    };
    for (const Case c : {Case{0, 0}, Case{1, 8}, Case{7, 8}, Case{8, 8}, Case{9, 16}, Case{15, 16},
                         Case{16, 16}, Case{17, 24}}) {
        std::string text(c.len, '\0');
        for (std::uint32_t i = 0; i < c.len; ++i)
            text[i] = static_cast<char>('a' + i);
        const auto cipher = Encipher(text);
        ASSERT_EQ(cipher.size(), c.padded) << c.len;

        EXPECT_EQ(cipher, CipherBlockByBlock(text.data(), c.len, key.EncryptSubkeys())) << c.len;

        IDEACipher container;
        engine.Encrypt(text.data(), container, c.len);
        char* plain = nullptr;
        engine.Decrypt(container, plain);
        std::unique_ptr<char[]> owned(plain);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(std::string(plain, c.len), text);
        // Decrypt gives back the padding too: after a text of 9 bytes come seven zeros.
        EXPECT_EQ(std::string(plain + c.len, c.padded - c.len),
                  std::string(c.padded - c.len, '\0'));
    }
}

TEST_F(Buffers, EcbBlocksAreIndependent) {
    const std::string same(16, 'Q');
    const auto equal = Encipher(same);
    EXPECT_TRUE(std::equal(equal.begin(), equal.begin() + 8, equal.begin() + 8));

    std::string text = "0123456789abcdefghijklmnopqrstuv";
    const auto before = Encipher(text);
    // Byte 13 lies in block 13 / 8 = 1, so of the four blocks only that one may change.
    text[13] ^= 1;
    const auto after = Encipher(text);
    for (int block = 0; block < 4; ++block) {
        const bool same_block = std::equal(
            before.begin() + 8 * block, before.begin() + 8 * block + 8, after.begin() + 8 * block);
        EXPECT_EQ(same_block, block != 1) << block;
    }
}

TEST_F(Buffers, TrailingZerosCannotBeToldFromPadding) {
    // Both texts fill up to the same block. The explicit 5 is needed because a string built from
    // the bare literal would end at the first zero.
    EXPECT_EQ(Encipher(std::string("abc")), Encipher(std::string("abc\0\0", 5)));
}

TEST_F(Buffers, EncryptReplacesTheOldArray) {
    IDEACipher cipher;
    const std::string longer(40, 'x');
    engine.Encrypt(longer.data(), cipher, 40);
    ASSERT_EQ(cipher.Len, 40u);
    engine.Encrypt("abc", cipher, 3);
    EXPECT_EQ(cipher.Len, 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(cipher.Buf, cipher.Buf + 8), Block("abc"));
    // An empty text still leaves an array in place, of length 0, and Decrypt in turn yields a
    // pointer that has to be deleted.
    engine.Encrypt("", cipher, 0);
    EXPECT_EQ(cipher.Len, 0u);
    EXPECT_NE(cipher.Buf, nullptr);

    char* plain = nullptr;
    engine.Decrypt(cipher, plain);
    EXPECT_NE(plain, nullptr);
    delete[] plain;
}

TEST_F(Buffers, IndexPastTheEndReadsZeroAndBytesAreUnsigned) {
    IDEACipher empty;
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(empty[0], 0);

    IDEACipher cipher;
    engine.Encrypt("A", cipher, 1);
    ASSERT_EQ(cipher.Length(), 8u);
    cipher.Buf[3] = 0xFF;
    // The braces reject a narrowing conversion, so this compiles only while the operator returns
    // an unsigned type; a signed 0xFF would read as -1.
    EXPECT_EQ(unsigned{cipher[3]}, 255u);
    EXPECT_EQ(cipher[8], 0);
    EXPECT_EQ(cipher[0xFFFFFFFFu], 0);
}

TEST_F(Buffers, NoKeyThrowsAndTouchesNothing) {
    IDEACipher cipher;
    engine.Encrypt("abcdefgh", cipher, 8);
    // Keeping the pointer as well as the bytes shows that a failed call neither reallocates nor
    // overwrites the array.
    const std::uint8_t* buf = cipher.Buf;
    const std::vector<std::uint8_t> bytes(cipher.Buf, cipher.Buf + 8);

    IDEAEngine unbound(nullptr);
    EXPECT_THROW(unbound.Encrypt("xyz", cipher, 3), XNoIDEAKey);
    EXPECT_EQ(cipher.Buf, buf);
    EXPECT_EQ(cipher.Len, 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(cipher.Buf, cipher.Buf + 8), bytes);

    char sentinel = 0;
    // Pointing at a local instead of null makes it visible if Decrypt were to reset the pointer
    // before throwing.
    char* plain = &sentinel;
    EXPECT_THROW(unbound.Decrypt(cipher, plain), XNoIDEAKey);
    EXPECT_EQ(plain, &sentinel);

    engine.SetKey(nullptr);
    EXPECT_THROW(engine.Encrypt("xyz", cipher, 3), XNoIDEAKey);
    EXPECT_EQ(cipher.Buf, buf);
}

TEST_F(Buffers, TheMissingKeysTextIsWindows1252) {
    // The byte FC is the u umlaut in Windows-1252. The escape ends there because the following s
    // is no hex digit.
    EXPECT_STREQ(XNoIDEAKey().what(), "Kein IDEA-Schl\xFCssel gesetzt!");
}

// 0xFFFFFFF9 is the smallest length for which len + 7 overflows 32 bits: the sum becomes 0, and
// the padded length would be 0 as well.
TEST_F(Buffers, LengthWhosePaddingWouldWrapIsRefused) {
    IDEACipher cipher;
    engine.Encrypt("abcdefgh", cipher, 8);
    const std::uint8_t* buf = cipher.Buf;
    // Nothing is read before the length is checked, so a short buffer will do.
    for (std::uint32_t len : {0xFFFFFFF9u, 0xFFFFFFFFu})
        EXPECT_THROW(engine.Encrypt("x", cipher, len), XPlaintextTooLong) << len;
    EXPECT_EQ(cipher.Buf, buf);
    EXPECT_EQ(cipher.Len, 8u);
}

TEST_F(Buffers, DecryptOfAPartialBlockZeroesItsTail) {
    IDEACipher cipher;
    engine.Encrypt("0123456789abcdef", cipher, 16);
    cipher.Len = 13; // as if cut short; Buf still holds 16 bytes
    char* plain = nullptr;
    engine.Decrypt(cipher, plain);
    std::unique_ptr<char[]> owned(plain);
    // Of 13 bytes only 13 / 8 = 1 block is whole; the other five come back as zeros, not as
    // ciphertext.
    EXPECT_EQ(std::string(plain, 13), std::string("01234567") + std::string(5, '\0'));
    cipher.Len = 16;
}

TEST_F(Buffers, EncryptReadsOnlyTheGivenBytes) {
    // The last partial block is staged locally: the plaintext ends exactly
    // at the end of its allocation, which the sanitizer build checks.
    for (std::uint32_t len = 1; len < 24; ++len) {
        std::unique_ptr<char[]> exact(new char[len]);
        std::memset(exact.get(), 'z', len);
        IDEACipher cipher;
        engine.Encrypt(exact.get(), cipher, len);
        char* plain = nullptr;
        engine.Decrypt(cipher, plain);
        std::unique_ptr<char[]> owned(plain);
        EXPECT_EQ(std::string(plain, len), std::string(len, 'z'));
    }
}
