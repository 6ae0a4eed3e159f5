#pragma once

#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The setting of the tests of a mode with a vector: a random key and vector
// from seed, and the widest path in force again after each test.
class ModeWithVector : public ::testing::Test {
protected:
    explicit ModeWithVector(unsigned seed) : rng(seed) {
        RandomKey(key, rng);
        for (auto& b : iv)
            b = static_cast<std::uint8_t>(rng());
    }
    void TearDown() override { IDEABlocks::ForcePath(IDEABlocks::BestPath()); }

    IDEAKey key;
    IDEAEngine engine{&key};
    std::mt19937 rng;
    std::uint8_t iv[8] = {};
};

// A mode of the engine held against its definition: on every path the
// processor has and at every length up to plain's, (engine.*encrypt) gives
// the bytes of byDefinition(part), and (engine.*decrypt) gives back part
// and, for a mode that fills, zeros after it. Leaves the widest path in force.
template <class Definition>
void ExpectTheModeOnEveryPathAndLength(
    IDEAEngine& engine, const std::uint8_t (&iv)[8],
    void (IDEAEngine::*encrypt)(const char*, IDEACipher&, std::uint32_t, const std::uint8_t (&)[8]),
    void (IDEAEngine::*decrypt)(const IDEACipher&, char*&, const std::uint8_t (&)[8]),
    const std::vector<std::uint8_t>& plain, Definition byDefinition) {
    using Bytes = std::vector<std::uint8_t>;
    for (const IDEABlocks::Path path : IDEABlocks::Paths()) {
        if (!IDEABlocks::ForcePath(path))
            continue; // this processor lacks the path; the others cover the bytes
        for (std::size_t n = 0; n <= plain.size(); ++n) {
            const Bytes part(plain.begin(), plain.begin() + static_cast<long>(n));
            IDEACipher cipher;
            (engine.*encrypt)(reinterpret_cast<const char*>(part.data()), cipher,
                              static_cast<std::uint32_t>(n), iv);
            ASSERT_EQ(Bytes(cipher.Buf, cipher.Buf + cipher.Len), byDefinition(part))
                << path->Name << " " << n;
            char* back = nullptr;
            (engine.*decrypt)(cipher, back, iv);
            const std::unique_ptr<char[]> owned(back);
            Bytes expected = part;
            expected.resize(cipher.Len, 0);
            ASSERT_EQ(Bytes(back, back + cipher.Len), expected) << path->Name << " " << n;
        }
    }
    IDEABlocks::ForcePath(IDEABlocks::BestPath());
}
