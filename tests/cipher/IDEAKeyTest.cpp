#include "cipher/IDEAKey.h"
#include "PublishedVectors.h"
#include "RandomKey.h"
#include "Words.h"
#include "cipher/IDEAEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

void SetUserKey(IDEAKey& key, const std::uint8_t* bytes) {
    std::memcpy(key.UserKey, bytes, 16);
    key.ExpandKey();
}

// The inverse by another road: the extended Euclidean algorithm on 65537 and
// x in 16-bit words, whose steps depend on x.
std::uint16_t EuclideanInverse(std::uint16_t x) {
    if (x <= 1)
        return x;
    std::uint16_t t1 = static_cast<std::uint16_t>(0x10001u / x);
    std::uint16_t y = static_cast<std::uint16_t>(0x10001u % x);
    if (y == 1)
        return static_cast<std::uint16_t>(1u - t1);
    std::uint16_t t0 = 1;
    for (;;) {
        std::uint16_t q = static_cast<std::uint16_t>(x / y);
        x = static_cast<std::uint16_t>(x % y);
        t0 = static_cast<std::uint16_t>(t0 + q * t1);
        if (x == 1)
            return t0;
        q = static_cast<std::uint16_t>(y / x);
        y = static_cast<std::uint16_t>(y % x);
        t1 = static_cast<std::uint16_t>(t1 + q * t0);
        if (y == 1)
            return static_cast<std::uint16_t>(1u - t1);
    }
}

} // namespace

TEST(IDEAKey, PublishedVectorsEncipherAndDecipher) {
    const auto vectors = PublishedVectors();
    ASSERT_EQ(vectors.size(), 6u);
    for (const auto& v : vectors) {
        IDEAKey key;
        SetUserKey(key, v.key);
        std::uint8_t block[8];
        IDEAEngine::CipherBlock(v.plain, block, key.EncryptSubkeys());
        EXPECT_EQ(0, std::memcmp(block, v.cipher, 8));
        IDEAEngine::CipherBlock(v.cipher, block, key.DecryptSubkeys());
        EXPECT_EQ(0, std::memcmp(block, v.plain, 8));
    }
}

TEST(IDEAKey, ScheduleOfTheCountingKey) {
    // The key 0001 0002 ... 0008 of the original publication, whose subkeys
    // are printed there: the second group is the key rotated left by 25 bits.
    IDEAKey key;
    const std::uint8_t bytes[16] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
    SetUserKey(key, bytes);
    const std::uint16_t second[8] = {0x0400, 0x0600, 0x0800, 0x0a00,
                                     0x0c00, 0x0e00, 0x1000, 0x0200};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(key.EncryptKey[k], k + 1);
        EXPECT_EQ(key.EncryptKey[8 + k], second[k]) << k;
    }
    const std::uint16_t last[4] = {0x0080, 0x00c0, 0x0100, 0x0140};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(key.EncryptKey[48 + k], last[k]) << k;
}

TEST(IDEAKey, DecryptionTableInvertsAndReversesTheRounds) {
    IDEAKey key;
    std::mt19937 rng(7);
    RandomKey(key, rng);
    const auto* e = key.EncryptKey;
    const auto* d = key.DecryptKey;
    auto neg = [](std::uint16_t x) { return static_cast<std::uint16_t>(0u - x); };
    auto inv = IDEAKey::MulInverse;
    for (int r = 0; r <= 8; ++r) {
        // Group r of DecryptKey undoes group 8 - r of EncryptKey; the additive
        // pair is swapped in the middle groups only.
        const int g = 6 * (8 - r);
        const bool middle = r != 0 && r != 8;
        EXPECT_EQ(d[6 * r], inv(e[g])) << r;
        EXPECT_EQ(d[6 * r + 1], neg(e[g + (middle ? 2 : 1)])) << r;
        EXPECT_EQ(d[6 * r + 2], neg(e[g + (middle ? 1 : 2)])) << r;
        EXPECT_EQ(d[6 * r + 3], inv(e[g + 3])) << r;
        if (r < 8) {
            EXPECT_EQ(d[6 * r + 4], e[g - 2]) << r;
            EXPECT_EQ(d[6 * r + 5], e[g - 1]) << r;
        }
    }
}

TEST(IDEAKey, NewKeyIsAllZeroWithZeroSubkeysAndStillEnciphers) {
    IDEAKey key;
    EXPECT_TRUE(
        std::all_of(std::begin(key.UserKey), std::end(key.UserKey), [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(key.EncryptKey), std::end(key.EncryptKey),
                            [](auto w) { return w == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(key.DecryptKey), std::end(key.DecryptKey),
                            [](auto w) { return w == 0; }));
    const std::uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t block[8];
    IDEAEngine::CipherBlock(plain, block, key.EncryptSubkeys());
    EXPECT_NE(0, std::memcmp(block, plain, 8));
    IDEAEngine::CipherBlock(block, block, key.DecryptSubkeys());
    EXPECT_EQ(0, std::memcmp(block, plain, 8));
}

TEST(IDEAKey, ExpandKeyDependsOnlyOnTheUserKey) {
    IDEAKey key;
    std::mt19937 rng(11);
    RandomKey(key, rng);
    std::uint16_t enc[52], dec[52];
    std::memcpy(enc, key.EncryptKey, sizeof enc);
    std::memcpy(dec, key.DecryptKey, sizeof dec);
    // Nothing of what the tables held before may survive.
    std::memset(key.EncryptKey, 0xFF, sizeof key.EncryptKey);
    std::memset(key.DecryptKey, 0xFF, sizeof key.DecryptKey);
    key.ExpandKey();
    EXPECT_EQ(0, std::memcmp(enc, key.EncryptKey, sizeof enc));
    EXPECT_EQ(0, std::memcmp(dec, key.DecryptKey, sizeof dec));
}

TEST(IDEAKey, MulInverseKnownValues) {
    EXPECT_EQ(IDEAKey::MulInverse(0), 0);
    EXPECT_EQ(IDEAKey::MulInverse(1), 1);
    EXPECT_EQ(IDEAKey::MulInverse(2), 32769);
    EXPECT_EQ(IDEAKey::MulInverse(3), 21846); // 3 * 21846 = 65537 + 1
    EXPECT_EQ(IDEAKey::MulInverse(65535), 32768);
}

TEST(IDEAKey, MulInverseOfEveryWord) {
    for (std::uint32_t x = 0; x <= 0xFFFF; ++x) {
        const auto w = static_cast<std::uint16_t>(x);
        const std::uint16_t inverse = IDEAKey::MulInverse(w);
        ASSERT_EQ(MulOf(w, inverse), 1) << x;
        ASSERT_EQ(inverse, EuclideanInverse(w)) << x;
    }
}

TEST(IDEAKey, DestructorWipesKeyMaterialInPlace) {
    alignas(IDEAKey) unsigned char storage[sizeof(IDEAKey)];
    auto* key = new (storage) IDEAKey;
    std::memset(key->UserKey, 0xA5, sizeof key->UserKey);
    key->ExpandKey();
    ASSERT_NE(key->EncryptKey[0], 0);
    ASSERT_NE(key->DecryptKey[0], 0);
    key->PrevTime = 0x12345678;
    key->CurTime = 0x9ABCDEF0;
    // The subkeys, the user key and the clock readings, which lie in one run.
    const std::size_t begin = offsetof(IDEAKey, UserKey);
    const std::size_t end = offsetof(IDEAKey, CurTime) + sizeof key->CurTime;
    key->~IDEAKey();
    for (std::size_t i = begin; i < end; ++i)
        ASSERT_EQ(storage[i], 0) << "byte " << i;
}
