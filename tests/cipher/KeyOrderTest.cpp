#include "cipher/KeyOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using KeyOrder::Rank;

namespace {

using Key = std::array<std::uint8_t, 16>;

// A key from its non-zero bit pairs: key press (0..63) and value (1..3).
Key KeyOf(const std::vector<std::pair<int, unsigned>>& pairs) {
    Key key{};
    for (const auto& [press, value] : pairs)
        key[static_cast<std::size_t>(press / 4)] |=
            static_cast<std::uint8_t>(value << 2 * (press % 4));
    return key;
}

Key EveryPair(unsigned value) {
    std::vector<std::pair<int, unsigned>> pairs;
    for (int p = 0; p < 64; ++p)
        pairs.emplace_back(p, value);
    return KeyOf(pairs);
}

Rank RankOf(const Key& key) {
    std::uint8_t bytes[16];
    std::memcpy(bytes, key.data(), 16);
    return KeyOrder::RankOf(bytes);
}

Key KeyAt(Rank rank) {
    std::uint8_t bytes[16];
    KeyOrder::KeyAt(rank, bytes);
    Key key;
    std::memcpy(key.data(), bytes, 16);
    return key;
}

std::string Hex(const Key& key) {
    std::string s;
    for (const std::uint8_t b : key)
        s += "0123456789abcdef"[b >> 4], s += "0123456789abcdef"[b & 15];
    return s;
}

std::string Decimal(Rank r) {
    std::string s;
    do
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(r % 10)));
    while ((r /= 10) != 0);
    return s;
}

Rank Power(Rank base, int exponent) {
    Rank p = 1;
    while (exponent-- > 0)
        p *= base;
    return p;
}

} // namespace

TEST(KeyOrder, PlacesOfKeysFromTheirBitPairs) {
    // 64 keys with one pair 1, then 64 with one pair 2 and 64 with one pair
    // 3; then the 64-choose-2 = 2016 sets of two presses for each of the
    // nine values of two pairs, the earliest counting fastest.
    struct Case {
        const char* what;
        Key key;
        Rank rank;
    };
    const Case cases[] = {
        {"all zero", Key{}, 0},
        {"first press 1", KeyOf({{0, 1}}), 1},
        {"second press 1", KeyOf({{1, 1}}), 2},
        {"last press 1", KeyOf({{63, 1}}), 64},
        {"first press 2", KeyOf({{0, 2}}), 65},
        {"first press 3", KeyOf({{0, 3}}), 129},
        {"last press 3", KeyOf({{63, 3}}), 192},
        {"presses 0 and 1 both 1", KeyOf({{0, 1}, {1, 1}}), 193},
        {"presses 0 and 2 both 1", KeyOf({{0, 1}, {2, 1}}), 194},
        {"presses 1 and 2 both 1", KeyOf({{1, 1}, {2, 1}}), 195},
        {"presses 0 and 3 both 1", KeyOf({{0, 1}, {3, 1}}), 196},
        {"presses 62 and 63 both 1", KeyOf({{62, 1}, {63, 1}}), 193 + 2015},
        {"the earlier 2, the later 1", KeyOf({{0, 2}, {1, 1}}), 193 + 2016},
        {"the earlier 1, the later 2", KeyOf({{0, 1}, {1, 2}}), 193 + 3 * 2016},
        {"presses 62 and 63 both 3", KeyOf({{62, 3}, {63, 3}}), 193 + 9 * 2016 - 1},
        {"presses 0 to 2 all 1", KeyOf({{0, 1}, {1, 1}, {2, 1}}), 193 + 9 * 2016},
        // 4^64 keys in all, 3^64 of them without a zero pair.
        {"every pair 1", EveryPair(1), Power(4, 64) - Power(3, 64)},
        {"every pair 3", EveryPair(3), ~Rank{0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal(RankOf(c.key)), Decimal(c.rank)) << c.what;
        EXPECT_EQ(Hex(KeyAt(c.rank)), Hex(c.key)) << c.what;
    }
    EXPECT_EQ(Decimal(KeyOrder::FirstWith(2)), "193");
    EXPECT_EQ(KeyOrder::NonZeroPairsAt(192), 1);
    EXPECT_EQ(KeyOrder::NonZeroPairsAt(193), 2);
    EXPECT_EQ(KeyOrder::NonZeroPairsAt(~Rank{0}), 64);
}

TEST(KeyOrder, EveryKeyHasOnePlaceAndBack) {
    std::mt19937_64 rng(23);
    for (int i = 0; i < 2000; ++i) {
        // Random keys, and keys of few pairs, as key presses give them.
        Key key;
        for (auto& b : key)
            b = static_cast<std::uint8_t>(rng());
        if (i % 2 == 1)
            for (auto& b : key)
                b &= static_cast<std::uint8_t>(rng() & rng() & rng());
        ASSERT_EQ(Hex(KeyAt(RankOf(key))), Hex(key));
        const Rank rank = Rank{rng()} << 64 | rng();
        ASSERT_EQ(Decimal(RankOf(KeyAt(rank))), Decimal(rank));
    }
}

TEST(KeyOrder, TheWalkGivesTheKeysOfConsecutivePlaces) {
    // Across a change of presses, of values and of the number of pairs, and
    // from the last key back to the first.
    const Rank starts[] = {0,
                           KeyOrder::FirstWith(2) - 40,
                           KeyOrder::FirstWith(2) + 2016 - 40,
                           KeyOrder::FirstWith(5) - 40,
                           KeyOrder::FirstWith(64) - 40,
                           ~Rank{0} - 40};
    for (const Rank start : starts) {
        KeyOrder::Walk walk(start);
        std::uint8_t keys[100][16];
        walk.Next(keys, 30);
        walk.Next(keys + 30, 70);
        for (int i = 0; i < 100; ++i) {
            Key walked;
            std::memcpy(walked.data(), keys[i], 16);
            ASSERT_EQ(Hex(walked), Hex(KeyAt(start + static_cast<Rank>(i))))
                << "from " << Decimal(start) << ", step " << i;
        }
    }
}

TEST(KeyOrder, TheFirstKeysAreThoseOfFewPairs) {
    // A long walk: every key of at most two non-zero pairs, each once, with
    // the number of pairs never going down.
    KeyOrder::Walk walk(0);
    const auto count = static_cast<std::size_t>(KeyOrder::FirstWith(3));
    int pairs = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t bytes[1][16];
        walk.Next(bytes, 1);
        Key key;
        std::memcpy(key.data(), bytes[0], 16);
        int nonZero = 0;
        for (const std::uint8_t b : key)
            for (int s = 0; s < 8; s += 2)
                nonZero += (b >> s & 3) != 0;
        ASSERT_GE(nonZero, pairs) << i;
        ASSERT_LE(nonZero, 2) << i;
        pairs = nonZero;
        ASSERT_EQ(Decimal(RankOf(key)), Decimal(i)) << i;
    }
}

TEST(KeyOrder, StrengthIsTheLogOfTheKeysTried) {
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits(0), 0.0);
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits((Rank{1} << 23) - 1), 23.0);
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits(~Rank{0}), 128.0);
}
