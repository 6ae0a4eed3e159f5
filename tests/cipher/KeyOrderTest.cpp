#include "cipher/KeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The sum of a key's pairs and how many are not zero.
std::pair<int, int> SumAndCount(const Key& key) {
    int sum = 0;
    int count = 0;
    for (const std::uint8_t b : key)
        for (int s = 0; s < 8; s += 2) {
            sum += b >> s & 3;
            count += (b >> s & 3) != 0;
        }
    return {sum, count};
}

// The first and the last key with this sum and count: the values less one,
// as digits in base 3 from the earliest pair up, are the smallest number
// with their sum (2s from the earliest pair on) on the earliest presses, and
// the largest (2s from the latest pair down) on the latest presses.
Key FirstOf(int sum, int count) {
    std::vector<std::pair<int, unsigned>> pairs;
    int rest = sum - count;
    for (int i = 0; i < count; ++i) {
        const int digit = std::min(rest, 2);
        rest -= digit;
        pairs.emplace_back(i, 1 + digit);
    }
    return KeyOf(pairs);
}

Key LastOf(int sum, int count) {
    std::vector<std::pair<int, unsigned>> pairs;
    int rest = sum - count;
    for (int i = 63; i >= 64 - count; --i) {
        const int digit = std::min(rest, 2);
        rest -= digit;
        pairs.emplace_back(i, 1 + digit);
    }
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

// The walk from start for n keys, in two calls, against KeyAt.
void ExpectWalkFrom(Rank start, int n) {
    KeyOrder::Walk walk(start);
    std::vector<std::uint8_t> bytes(16 * static_cast<std::size_t>(n));
    auto* keys = reinterpret_cast<std::uint8_t(*)[16]>(bytes.data());
    walk.Next(keys, static_cast<std::size_t>(n / 3));
    walk.Next(keys + n / 3, static_cast<std::size_t>(n - n / 3));
    for (int i = 0; i < n; ++i) {
        Key walked;
        std::memcpy(walked.data(), keys[i], 16);
        ASSERT_EQ(Hex(walked), Hex(KeyAt(start + static_cast<Rank>(i))))
            << "from " << Decimal(start) << ", step " << i;
    }
}

} // namespace

TEST(KeyOrder, PlacesOfKeysFromTheirBitPairs) {
    // Sum 1: the 64 keys with one pair 1. Sum 2: the 2016 sets of two pairs
    // of 1, then the 64 keys with one pair 2. Sum 3: the 41664 sets of
    // three 1s; two pairs, the earlier 2 before the later 2, each on all
    // 2016 sets; then one pair 3. Sum 4 begins with four 1s.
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
        {"presses 0 and 1 both 1", KeyOf({{0, 1}, {1, 1}}), 65},
        {"presses 0 and 2 both 1", KeyOf({{0, 1}, {2, 1}}), 66},
        {"presses 1 and 2 both 1", KeyOf({{1, 1}, {2, 1}}), 67},
        {"presses 0 and 3 both 1", KeyOf({{0, 1}, {3, 1}}), 68},
        {"presses 62 and 63 both 1", KeyOf({{62, 1}, {63, 1}}), 65 + 2015},
        {"first press 2", KeyOf({{0, 2}}), 2081},
        {"last press 2", KeyOf({{63, 2}}), 2144},
        {"presses 0 to 2 all 1", KeyOf({{0, 1}, {1, 1}, {2, 1}}), 2145},
        {"presses 61 to 63 all 1", KeyOf({{61, 1}, {62, 1}, {63, 1}}), 2145 + 41663},
        {"the earlier 2, the later 1", KeyOf({{0, 2}, {1, 1}}), 2145 + 41664},
        {"the earlier 2 at the last presses", KeyOf({{62, 2}, {63, 1}}), 2145 + 41664 + 2015},
        {"the earlier 1, the later 2", KeyOf({{0, 1}, {1, 2}}), 2145 + 41664 + 2016},
        {"first press 3", KeyOf({{0, 3}}), 2145 + 41664 + 2 * 2016},
        {"last press 3", KeyOf({{63, 3}}), 47904},
        {"presses 0 to 3 all 1", KeyOf({{0, 1}, {1, 1}, {2, 1}, {3, 1}}), 47905},
        {"every pair 3", EveryPair(3), ~Rank{0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal(RankOf(c.key)), Decimal(c.rank)) << c.what;
        EXPECT_EQ(Hex(KeyAt(c.rank)), Hex(c.key)) << c.what;
    }
    EXPECT_EQ(Decimal(KeyOrder::FirstWith(3)), "2145");
    EXPECT_EQ(Decimal(KeyOrder::KeysWith(3)), "45760");
    EXPECT_EQ(Decimal(KeyOrder::KeysWith(KeyOrder::MostSeconds)), "1");
}

TEST(KeyOrder, EachSumAndCountFollowsTheOneBeforeToTheLastPlace) {
    // Every sum, and within it every count from most to fewest: its first
    // key comes right after the last of the one before, both ways, and the
    // walk crosses from one to the next.
    Rank next = 0;
    for (int sum = 0; sum <= KeyOrder::MostSeconds; ++sum) {
        const int most = std::min(sum, 64);
        const Rank firstOfSum = next;
        for (int count = most; 3 * count >= sum; --count) {
            const Key first = FirstOf(sum, count);
            const Key last = LastOf(sum, count);
            const Rank firstRank = RankOf(first);
            const Rank lastRank = RankOf(last);
            ASSERT_EQ(Decimal(firstRank), Decimal(next)) << sum << " " << count;
            ASSERT_EQ(Hex(KeyAt(firstRank)), Hex(first)) << sum << " " << count;
            ASSERT_EQ(Hex(KeyAt(lastRank)), Hex(last)) << sum << " " << count;
            ASSERT_EQ(KeyOrder::SecondsAt(lastRank), sum);
            ExpectWalkFrom(lastRank - 2, 5);
            next = lastRank + 1;
        }
        ASSERT_EQ(Decimal(KeyOrder::FirstWith(sum)), Decimal(firstOfSum)) << sum;
        ASSERT_EQ(Decimal(KeyOrder::KeysWith(sum)), Decimal(next - firstOfSum)) << sum;
        ASSERT_EQ(KeyOrder::SecondsAt(firstOfSum), sum);
    }
    // Past the last key of all, 2^128 - 1, the count begins again.
    EXPECT_EQ(Decimal(next), "0");
    EXPECT_EQ(Hex(LastOf(KeyOrder::MostSeconds, 64)), Hex(EveryPair(3)));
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
        Rank rank = Rank{rng()} << 64 | rng();
        if (i % 2 == 1)
            rank >>= rng() % 128;
        ASSERT_EQ(Decimal(RankOf(KeyAt(rank))), Decimal(rank));
    }
}

TEST(KeyOrder, TheWalkGivesTheKeysOfConsecutivePlaces) {
    // Where the values change and the presses stay: sum 4 with three pairs
    // (after the 635376 sets of four 1s, 41664 sets of each arrangement), and
    // sums of 64 and 63 non-zero pairs, whose sets are one and 64.
    const Rank fourOnThree = KeyOrder::FirstWith(4) + 635376;
    const Rank starts[] = {0,
                           fourOnThree + 41664 - 40,
                           fourOnThree + 2 * 41664 - 40,
                           KeyOrder::FirstWith(100),
                           RankOf(FirstOf(100, 63)) - 10,
                           RankOf(KeyOf({{5, 2}, {40, 3}, {41, 1}})) - 50};
    for (const Rank start : starts)
        ExpectWalkFrom(start, 200);
}

TEST(KeyOrder, TheFirstKeysAreThoseOfFewestSecondsAndThenMostPairs) {
    // A long walk: every key whose pairs add up to at most 4, each once, the
    // sum never going down and, at the same sum, the count never going up.
    KeyOrder::Walk walk(0);
    const auto keys = static_cast<std::size_t>(KeyOrder::FirstWith(5));
    std::pair<int, int> before{0, 0};
    std::uint8_t bytes[100][16];
    for (std::size_t i = 0; i < keys; ++i) {
        if (i % 100 == 0)
            walk.Next(bytes, 100);
        Key key;
        std::memcpy(key.data(), bytes[i % 100], 16);
        const std::pair<int, int> now = SumAndCount(key);
        ASSERT_TRUE(now.first > before.first ||
                    (now.first == before.first && now.second <= before.second))
            << i;
        before = now;
        ASSERT_EQ(Decimal(RankOf(key)), Decimal(i)) << i;
    }
    EXPECT_EQ(before, std::make_pair(4, 2)); // the last: 1 and 3 on presses 62 and 63
}

TEST(KeyOrder, StrengthIsTheLogOfTheKeysTried) {
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits(0), 0.0);
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits((Rank{1} << 23) - 1), 23.0);
    EXPECT_DOUBLE_EQ(KeyOrder::StrengthBits(~Rank{0}), 128.0);
}
