#include "PathLabel.h"
#include "PublishedVectors.h"
#include "RandomKey.h"
#include "Words.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/BlockByBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using IDEABlocks::Path;

namespace {

// Every path the processor has, forced in turn, against the single-block
// reference.
class BlockPaths : public ::testing::TestWithParam<Path> {
protected:
    IDEAKey key;
    IDEAEngine engine{&key};
    std::mt19937 rng{77};

    void SetUp() override {
        if (!IDEABlocks::ForcePath(GetParam()))
            GTEST_SKIP() << GetParam()->Name << " is not available here";
    }
    void TearDown() override { IDEABlocks::ForcePath(IDEABlocks::BestPath()); }

    void RandomKey() { ::RandomKey(key, rng); }

    std::vector<std::uint8_t> RandomBytes(std::size_t n) { return ::RandomBytes(n, rng); }
};

} // namespace

TEST_P(BlockPaths, EncryptAndDecryptMatchCipherBlockAtEveryLength) {
    // Up to 300 blocks crosses every width and every remainder that a wide
    // path hands on to the narrower ones; the tail bytes vary with the length.
    for (int k = 0; k < 3; ++k) {
        RandomKey();
        const auto plain = RandomBytes(8 * 300 + 7);
        for (std::uint32_t blocks = 0; blocks <= 300; ++blocks) {
            const std::uint32_t len = 8 * blocks + blocks % 8;
            IDEACipher cipher;
            engine.Encrypt(reinterpret_cast<const char*>(plain.data()), cipher, len);
            const auto expected = CipherBlockByBlock(plain.data(), len, key.EncryptSubkeys());
            ASSERT_EQ(std::vector<std::uint8_t>(cipher.Buf, cipher.Buf + cipher.Len), expected)
                << "length " << len;

            char* out = nullptr;
            engine.Decrypt(cipher, out);
            std::unique_ptr<char[]> owned(out);
            const std::vector<std::uint8_t> deciphered(out, out + cipher.Len);
            ASSERT_EQ(deciphered, CipherBlockByBlock(cipher.Buf, cipher.Len, key.DecryptSubkeys()))
                << "length " << len;
            ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + len, deciphered.begin()))
                << "length " << len;
        }
    }
}

TEST_P(BlockPaths, DecryptOfEveryContainerLength) {
    // Containers of any length, a partial last block included, up to past the
    // widest path's four groups: the whole blocks deciphered, the rest zeros.
    RandomKey();
    const auto bytes = RandomBytes(8 * 140 + 7);
    for (std::uint32_t len = 0; len <= bytes.size(); ++len) {
        IDEACipher cipher;
        cipher.Allocate(len);
        std::copy(bytes.begin(), bytes.begin() + len, cipher.Buf);
        char* out = nullptr;
        engine.Decrypt(cipher, out);
        const std::unique_ptr<char[]> owned(out);
        std::vector<std::uint8_t> expected =
            CipherBlockByBlock(cipher.Buf, len / 8 * 8, key.DecryptSubkeys());
        expected.resize(len, 0);
        ASSERT_EQ(std::vector<std::uint8_t>(out, out + len), expected) << "length " << len;
    }
}

TEST_P(BlockPaths, PublishedVectorsInEveryLane) {
    // Enough copies of each vector's block for the widest path's four
    // groups and every narrower path's remainder.
    constexpr std::size_t Copies = 4 * 32 + 31;
    const auto vectors = PublishedVectors();
    ASSERT_FALSE(vectors.empty());
    for (const PublishedVector& v : vectors) {
        std::memcpy(key.UserKey, v.key, 16);
        key.ExpandKey();
        std::vector<std::uint8_t> blocks(8 * Copies);
        for (std::size_t b = 0; b < Copies; ++b)
            std::memcpy(blocks.data() + 8 * b, v.plain, 8);
        IDEACipher cipher;
        engine.Encrypt(reinterpret_cast<const char*>(blocks.data()), cipher,
                       static_cast<std::uint32_t>(blocks.size()));
        for (std::size_t b = 0; b < Copies; ++b)
            ASSERT_EQ(0, std::memcmp(cipher.Buf + 8 * b, v.cipher, 8)) << "block " << b;
        char* out = nullptr;
        engine.Decrypt(cipher, out);
        const std::unique_ptr<char[]> deciphered(out);
        EXPECT_EQ(0, std::memcmp(deciphered.get(), blocks.data(), blocks.size()));
    }
}

TEST_P(BlockPaths, EveryMultipliedWordAgainstSpecialSubkeys) {
    // Words 1 and 4 of block i are i, so the first round multiplies every
    // word, 0 (standing for 65536) included, by the subkeys 0, 1, 65535, and
    // by random ones; the later rounds then meet whatever comes.
    const std::uint16_t firstWords[] = {0, 1, 65535, 0x8000, 0x1234};
    for (const std::uint16_t first : firstWords) {
        RandomKey();
        key.UserKey[0] = static_cast<std::uint8_t>(first >> 8);
        key.UserKey[1] = static_cast<std::uint8_t>(first);
        key.UserKey[6] = key.UserKey[0];
        key.UserKey[7] = key.UserKey[1];
        key.ExpandKey();

        auto blocks = RandomBytes(8 * 65536);
        for (std::size_t i = 0; i < 65536; ++i) {
            blocks[8 * i] = blocks[8 * i + 6] = static_cast<std::uint8_t>(i >> 8);
            blocks[8 * i + 1] = blocks[8 * i + 7] = static_cast<std::uint8_t>(i);
        }
        std::vector<std::uint8_t> out(blocks.size());
        IDEABlocks::CipherBlocks(blocks.data(), out.data(), 65536, key.EncryptSubkeys());
        ASSERT_EQ(out, CipherBlockByBlock(blocks.data(), blocks.size(), key.EncryptSubkeys()))
            << "first subkey " << first;
    }
}

TEST_P(BlockPaths, KeysAndBlocksOfExtremeWords) {
    // Products meet 0 and 65536 in every round, not only the first; four
    // copies of the blocks cross every width.
    const std::vector<std::uint8_t> blocks = ExtremeBlocks(4);
    for (int k = 0; k < 20; ++k) {
        ExtremeKey(key, rng);
        for (const std::uint16_t* subkeys : {key.EncryptSubkeys(), key.DecryptSubkeys()}) {
            std::vector<std::uint8_t> out(blocks.size());
            IDEABlocks::CipherBlocks(blocks.data(), out.data(), blocks.size() / 8, subkeys);
            ASSERT_EQ(out, CipherBlockByBlock(blocks.data(), blocks.size(), subkeys)) << k;
        }
    }
}

TEST_P(BlockPaths, UnalignedAndInPlaceBuffers) {
    RandomKey();
    constexpr std::size_t Blocks = 203;
    const auto plain = RandomBytes(8 * Blocks);
    const auto expected = CipherBlockByBlock(plain.data(), plain.size(), key.EncryptSubkeys());

    std::vector<std::uint8_t> in(plain.size() + 64), out(plain.size() + 64);
    for (const std::size_t inOffset : {0, 1, 2, 7, 33}) {
        for (const std::size_t outOffset : {0, 3, 8, 61}) {
            std::memcpy(in.data() + inOffset, plain.data(), plain.size());
            IDEABlocks::CipherBlocks(in.data() + inOffset, out.data() + outOffset, Blocks,
                                     key.EncryptSubkeys());
            ASSERT_EQ(0, std::memcmp(out.data() + outOffset, expected.data(), expected.size()))
                << inOffset << " -> " << outOffset;
        }
        IDEABlocks::CipherBlocks(in.data() + inOffset, in.data() + inOffset, Blocks,
                                 key.EncryptSubkeys());
        ASSERT_EQ(0, std::memcmp(in.data() + inOffset, expected.data(), expected.size()))
            << "in place at " << inOffset;
    }

    // Encrypt reads the caller's bytes wherever they start.
    IDEACipher cipher;
    std::memcpy(in.data() + 5, plain.data(), plain.size());
    engine.Encrypt(reinterpret_cast<const char*>(in.data() + 5), cipher,
                   static_cast<std::uint32_t>(plain.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(cipher.Buf, cipher.Buf + cipher.Len), expected);
}

TEST_P(BlockPaths, LargeOutputWhereverItStarts) {
    // From StreamingBytes on, the vector paths store past the caches where the
    // output starts on a boundary for it, and the blocks before the boundary
    // take the portable path: every start, the boundary itself, a whole
    // number of blocks before it, none, and in place.
    RandomKey();
    constexpr std::size_t Blocks = IDEABlocks::StreamingBytes / 8 + 37;
    const auto plain = RandomBytes(8 * Blocks);
    const auto expected = CipherBlockByBlock(plain.data(), plain.size(), key.EncryptSubkeys());

    constexpr std::size_t Alignment = IDEABlocks::StreamingAlignment;
    std::vector<std::uint8_t> buffer(plain.size() + 2 * Alignment);
    std::uint8_t* const boundary =
        buffer.data() + (Alignment - reinterpret_cast<std::uintptr_t>(buffer.data()) % Alignment);
    for (const std::size_t offset : {0, 8, 16, 56, 3}) {
        std::uint8_t* out = boundary + offset;
        IDEABlocks::CipherBlocks(plain.data(), out, Blocks, key.EncryptSubkeys());
        ASSERT_EQ(0, std::memcmp(out, expected.data(), expected.size())) << "at " << offset;
    }
    for (const std::size_t offset : {0, 24}) {
        std::uint8_t* at = boundary + offset;
        std::memcpy(at, plain.data(), plain.size());
        IDEABlocks::CipherBlocks(at, at, Blocks, key.EncryptSubkeys());
        ASSERT_EQ(0, std::memcmp(at, expected.data(), expected.size())) << "in place at " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(, BlockPaths, ::testing::ValuesIn(IDEABlocks::Paths()), PathLabel);

TEST(BlockPathDispatch, TheWidestAvailablePathIsInForce) {
    EXPECT_EQ(IDEABlocks::ActivePath(), IDEABlocks::BestPath());
    const Path portable = IDEABlocks::Paths().back();
    EXPECT_FALSE(portable->Needs);
    EXPECT_TRUE(IDEABlocks::Supported(portable));
#if defined(KOLVANE_X86_SIMD)
    // A build with the vector paths runs one: every x86 processor of the last
    // twenty years has SSE2.
    EXPECT_NE(IDEABlocks::BestPath(), portable);
#endif
}
