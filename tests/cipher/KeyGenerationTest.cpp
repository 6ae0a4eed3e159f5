#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/FakeClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class KeyGeneration : public ::testing::Test {
protected:
    IDEAKey key;

    void TearDown() override { FakeClock::Restore(); }

    // Begins a generation at `start` and presses keys at the given times;
    // returns what each AddKeystroke returned.
    std::vector<bool> Generate(std::uint32_t start, const std::vector<std::uint32_t>& presses) {
        std::vector<std::uint32_t> readings{start};
        readings.insert(readings.end(), presses.begin(), presses.end());
        FakeClock::Use(std::move(readings));
        key.BeginGeneration();
        std::vector<bool> results;
        for (std::size_t i = 0; i < presses.size(); ++i)
            results.push_back(key.AddKeystroke());
        return results;
    }

    static std::vector<std::uint32_t> Evenly(std::uint32_t start, std::uint32_t step,
                                             std::size_t n = 64) {
        std::vector<std::uint32_t> times;
        for (std::size_t i = 1; i <= n; ++i)
            times.push_back(start + static_cast<std::uint32_t>(i) * step);
        return times;
    }
};

} // namespace

TEST_F(KeyGeneration, FirstFourPressesFillByteZeroFromTheLowBitsUp) {
    Generate(100, {100, 101, 103, 106});
    EXPECT_EQ(key.UserKey[0], 0 | 1 << 2 | 2 << 4 | 3 << 6);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(key.UserKey[i], 0) << i;
    EXPECT_EQ(key.BytePos, 1u);
    EXPECT_EQ(key.BitShift, 0u);
}

TEST_F(KeyGeneration, EvenlySpacedPressesRepeatOnePair) {
    struct Case {
        std::uint32_t step;
        std::uint8_t byte;
    };
    for (const Case c : {Case{0, 0x00}, Case{1, 0x55}, Case{2, 0xAA}, Case{3, 0xFF}, Case{4, 0x00},
                         Case{5, 0x55}, Case{8, 0x00}}) {
        const auto results = Generate(1000, Evenly(1000, c.step));
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(key.UserKey[i], c.byte) << "step " << c.step << " byte " << i;
        EXPECT_EQ(results.back(), false);
    }
}

TEST_F(KeyGeneration, ClockSetBackOneSecondGivesBothBits) {
    Generate(500, {499});
    EXPECT_EQ(key.UserKey[0], 3);
}

TEST_F(KeyGeneration, SixtyFourPressesAndThenFull) {
    const auto results = Generate(0, Evenly(0, 1));
    for (std::size_t n = 0; n < 63; ++n)
        ASSERT_TRUE(results[n]) << n;
    EXPECT_FALSE(results[63]);
    EXPECT_EQ(key.BytePos, 16u);
    EXPECT_EQ(key.BitShift, 0u);

    // A press past the 64th takes no more bits and writes nothing.
    std::uint16_t encrypt[52];
    std::memcpy(encrypt, key.EncryptKey, sizeof encrypt);
    FakeClock::Readings.push_back(7);
    EXPECT_FALSE(key.AddKeystroke());
    EXPECT_EQ(0, std::memcmp(encrypt, key.EncryptKey, sizeof encrypt));
    EXPECT_EQ(key.BytePos, 16u);
}

TEST_F(KeyGeneration, CountersAfterEveryPress) {
    FakeClock::UseGaps(0, std::vector<std::uint32_t>(64, 1));
    key.BeginGeneration();
    for (std::uint32_t n = 1; n <= 64; ++n) {
        key.AddKeystroke();
        ASSERT_EQ(key.BytePos, n / 4) << n;
        ASSERT_EQ(key.BitShift, 2 * (n % 4)) << n;
    }
}

TEST_F(KeyGeneration, ClosedFormOfIrregularTimings) {
    // d(n) = (t(n) - t(n-1)) mod 4; byte k = d(4k+1) + 4 d(4k+2) + 16 d(4k+3) + 64 d(4k+4).
    std::vector<std::uint32_t> times;
    std::uint32_t t = 0xFFFFFFF0u; // runs over the 32-bit wrap
    for (std::uint32_t n = 1; n <= 64; ++n)
        times.push_back(t += (n * 7) % 11);
    Generate(0xFFFFFFF0u, times);
    std::uint32_t previous = 0xFFFFFFF0u;
    for (int k = 0; k < 16; ++k) {
        unsigned expected = 0;
        for (int j = 0; j < 4; ++j) {
            expected |= ((times[4 * k + j] - previous) & 3u) << (2 * j);
            previous = times[4 * k + j];
        }
        EXPECT_EQ(key.UserKey[k], expected) << k;
    }
}

TEST_F(KeyGeneration, OnlyEndGenerationChangesTheSubkeys) {
    const std::uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t before[8], during[8], after[8];
    IDEAEngine::CipherBlock(plain, before, key.EncryptSubkeys());

    Generate(0, Evenly(0, 3));
    IDEAEngine::CipherBlock(plain, during, key.EncryptSubkeys());
    EXPECT_EQ(0, std::memcmp(before, during, 8));

    ASSERT_NE(key.PrevTime | key.CurTime, 0u);
    key.EndGeneration();
    IDEAEngine::CipherBlock(plain, after, key.EncryptSubkeys());
    EXPECT_NE(0, std::memcmp(before, after, 8));
    // The readings whose difference gave the last bit pair go with the generation.
    EXPECT_EQ(key.PrevTime, 0u);
    EXPECT_EQ(key.CurTime, 0u);

    IDEAKey same;
    std::memset(same.UserKey, 0xFF, 16);
    same.ExpandKey();
    EXPECT_EQ(0, std::memcmp(same.EncryptKey, key.EncryptKey, sizeof same.EncryptKey));
    EXPECT_EQ(0, std::memcmp(same.DecryptKey, key.DecryptKey, sizeof same.DecryptKey));
}

TEST_F(KeyGeneration, AllPressesInOneSecondGiveTheZeroKey) {
    std::memset(key.UserKey, 0x5A, 16);
    key.ExpandKey();
    Generate(42, Evenly(42, 0));
    key.EndGeneration();
    IDEAKey zero;
    EXPECT_EQ(0, std::memcmp(zero.EncryptKey, key.EncryptKey, sizeof zero.EncryptKey));
    EXPECT_EQ(0, std::memcmp(zero.DecryptKey, key.DecryptKey, sizeof zero.DecryptKey));
}

TEST_F(KeyGeneration, GivenUpGenerationKeepsOldSubkeysAndNextStartsFresh) {
    Generate(0, Evenly(0, 3));
    key.EndGeneration();
    std::uint16_t settled[52];
    std::memcpy(settled, key.EncryptKey, sizeof settled);

    Generate(0, Evenly(0, 1, 10)); // given up after ten presses
    EXPECT_EQ(key.UserKey[0], 0x55);
    EXPECT_EQ(key.UserKey[3], 0);
    EXPECT_EQ(0, std::memcmp(settled, key.EncryptKey, sizeof settled));

    Generate(0, Evenly(0, 2, 4)); // starts from zeros, nothing of 0xFF or 0x55 left
    EXPECT_EQ(key.UserKey[0], 0xAA);
    EXPECT_EQ(key.UserKey[1], 0);
    EXPECT_EQ(key.UserKey[15], 0);
}
