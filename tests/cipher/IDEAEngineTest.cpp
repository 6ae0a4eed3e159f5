#include "cipher/IDEAEngine.h"
#include "RandomKey.h"
#include "Words.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Multiplication modulo 65537 the long way, 0 read and written as 65536.
std::uint16_t Reference(std::uint16_t a, std::uint16_t b) {
    const std::uint64_t A = a == 0 ? 65536 : a;
    const std::uint64_t B = b == 0 ? 65536 : b;
    return static_cast<std::uint16_t>(A * B % 65537); // 65536 wraps to 0
}

void ExpectRoundTrip(const IDEAKey& key, const std::uint8_t* plain) {
    std::uint8_t cipher[8], back[8];
    IDEAEngine::CipherBlock(plain, cipher, key.EncryptSubkeys());
    IDEAEngine::CipherBlock(cipher, back, key.DecryptSubkeys());
    EXPECT_EQ(0, std::memcmp(back, plain, 8));
}

} // namespace

TEST(IDEAEngineMul, EdgeCases) {
    struct Case {
        std::uint16_t a, b, product;
    };
    const Case cases[] = {
        {0, 0, 1},     {0, 1, 0},     {1, 0, 0},         {1, 1, 1},         {0, 2, 65535},
        {2, 0, 65535}, {0, 65535, 2}, {65535, 0, 2},     {65535, 65535, 4}, {65535, 1, 65535},
        {256, 256, 0}, // 2^16 stands for 0
        {32768, 2, 0}, {32769, 2, 1}, {65535, 2, 65533}, {21846, 3, 1},     {32768, 32768, 49153},
        {43691, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulOf(c.a, c.b), c.product) << c.a << " * " << c.b;
        EXPECT_EQ(MulOf(c.b, c.a), c.product) << c.b << " * " << c.a;
    }
}

TEST(IDEAEngineMul, AgreesWithArithmeticModulo65537) {
    for (std::uint32_t x = 0; x <= 0xFFFF; ++x) {
        const auto w = static_cast<std::uint16_t>(x);
        ASSERT_EQ(MulOf(w, 1), w);
        ASSERT_EQ(MulOf(w, 0), Reference(w, 0)) << x;
        ASSERT_EQ(MulOf(0, w), Reference(0, w)) << x;
    }
    std::mt19937 rng(1);
    for (int i = 0; i < 2'000'000; ++i) {
        const auto a = static_cast<std::uint16_t>(rng());
        const auto b = static_cast<std::uint16_t>(rng());
        ASSERT_EQ(MulOf(a, b), Reference(a, b)) << a << " * " << b;
    }
}

// The same output wherever the two blocks lie: in place, apart, or at any
// alignment, the output never aligned like the input.
TEST(IDEAEngineCipherBlock, SameOutputInPlaceApartAndUnaligned) {
    std::mt19937 rng(2);
    IDEAKey key;
    RandomKey(key, rng);
    std::uint8_t plain[8], expected[8];
    for (auto& b : plain)
        b = static_cast<std::uint8_t>(rng());
    IDEAEngine::CipherBlock(plain, expected, key.EncryptSubkeys());

    struct Case {
        int in, out; // offsets into one buffer; equal offsets: in place
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{0, 16}, Case{1, 23}, Case{2, 22}, Case{5, 19},
                         Case{7, 17}, Case{16, 0}}) {
        alignas(16) std::uint8_t buffer[32] = {};
        std::memcpy(buffer + c.in, plain, 8);
        IDEAEngine::CipherBlock(buffer + c.in, buffer + c.out, key.EncryptSubkeys());
        EXPECT_EQ(0, std::memcmp(buffer + c.out, expected, 8)) << c.in << " -> " << c.out;
    }
}

TEST(IDEAEngineCipherBlock, RoundTripsOnRandomKeysAndBlocks) {
    std::mt19937 rng(4);
    IDEAKey key;
    for (int k = 0; k < 200; ++k) {
        RandomKey(key, rng);
        for (int n = 0; n < 50; ++n) {
            std::uint8_t plain[8];
            for (auto& b : plain)
                b = static_cast<std::uint8_t>(rng());
            ExpectRoundTrip(key, plain);
        }
    }
}

TEST(IDEAEngineCipherBlock, RoundTripsOnKeysAndBlocksOfExtremeWords) {
    // The first half of the keys only of the words 0 and 1.
    std::mt19937 rng(5);
    IDEAKey key;
    const std::vector<std::uint8_t> blocks = ExtremeBlocks();
    for (unsigned k = 0; k < 100; ++k) {
        ExtremeKey(key, rng, k < 50 ? 2 : 3);
        for (std::size_t b = 0; b < blocks.size(); b += 8)
            ExpectRoundTrip(key, blocks.data() + b);
    }
}
