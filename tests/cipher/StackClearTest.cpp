#include "PathLabel.h"
#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using IDEABlocks::Path;

namespace {

constexpr std::uint8_t Fill = 0xA5;
constexpr std::size_t StackBytes = 1 << 18;

struct FreeStack {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

// What a call left in the stack of a thread, read while the thread still
// lives: when a thread ends, the runtime's own code runs in that stack and
// overwrites much of it.
struct UsedStack {
    // The stack below the frame from which the call was made.
    std::vector<std::uint8_t> bytes;
};

struct Run {
    const std::function<void()>* call;
    const std::uint8_t* frame = nullptr;
    std::atomic<bool> done{false};
    std::atomic<bool> release{false};
};

// Dead stack of another thread, byte by byte: no AddressSanitizer check,
// and no memcpy, which the sanitizer would check.
#if defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
void CopyDeadStack(const volatile std::uint8_t* from, std::uint8_t* to, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

// Runs call on a thread whose stack is memory of ours, filled with Fill
// beforehand. After the call the thread waits without calling anything, so
// nothing overwrites what the call left below its frame, and the stack is
// read from here.
UsedStack RunOnOwnStack(const std::function<void()>& call) {
    const std::unique_ptr<std::uint8_t[], FreeStack> stack(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, StackBytes)));
    std::memset(stack.get(), Fill, StackBytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.get(), StackBytes);
    Run run;
    run.call = &call;
    pthread_t thread;
    auto start = [](void* p) -> void* {
        auto* r = static_cast<Run*>(p);
        r->frame = static_cast<const std::uint8_t*>(__builtin_frame_address(0));
        (*r->call)();
        r->done.store(true);
        while (!r->release.load()) {
        }
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, start, &run);
    pthread_attr_destroy(&attr);
    UsedStack used;
    EXPECT_EQ(started, 0);
    if (started != 0)
        return used;
    while (!run.done.load())
        std::this_thread::yield();
    used.bytes.resize(static_cast<std::size_t>(run.frame - stack.get()));
    CopyDeadStack(stack.get(), used.bytes.data(), used.bytes.size());
    run.release.store(true);
    pthread_join(thread, nullptr);
    return used;
}

// The 8-byte forms in which a path keeps subkeys in registers and so may
// spill them: one word (the subkey, the factor 1..65536 it stands for, or the
// factor less 1) in every 16-bit lane or in both 32-bit lanes, and four
// neighbouring words of the table as they lie in the key.
std::vector<std::uint64_t> SubkeyPatterns(const std::uint16_t* subkeys) {
    std::vector<std::uint64_t> patterns;
    for (int i = 0; i < 52; ++i) {
        const std::uint32_t k = subkeys[i];
        const std::uint32_t factor = ((k - 1) & 0xFFFF) + 1;
        for (const std::uint32_t w : {k, factor, factor - 1}) {
            patterns.push_back(0x0001000100010001u * (w & 0xFFFF));
            patterns.push_back(0x0000000100000001u * w);
        }
        if (i + 4 <= 52) {
            std::uint64_t run;
            std::memcpy(&run, subkeys + i, 8);
            patterns.push_back(run);
        }
    }
    // Words that fill or clearing also write would tell nothing.
    std::erase_if(patterns, [](std::uint64_t p) {
        return p == 0 || p == 0x0101010101010101u * Fill || p == ~std::uint64_t{0};
    });
    std::sort(patterns.begin(), patterns.end());
    return patterns;
}

// Offsets at which one of the patterns (sorted) lies.
std::vector<std::size_t> Leftovers(const UsedStack& stack,
                                   const std::vector<std::uint64_t>& patterns) {
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + 8 <= stack.bytes.size(); ++at) {
        std::uint64_t word;
        std::memcpy(&word, stack.bytes.data() + at, 8);
        if (std::binary_search(patterns.begin(), patterns.end(), word))
            found.push_back(at);
    }
    return found;
}

class StackClearing : public ::testing::TestWithParam<Path> {
protected:
    IDEAKey key;
    IDEAEngine engine{&key};
    std::string text;

    void SetUp() override {
        if (!IDEABlocks::ForcePath(GetParam()))
            GTEST_SKIP() << GetParam()->Name << " is not available here";
        std::mt19937 rng(2024);
        RandomKey(key, rng);
        // Every width at once and a partial last block.
        text.assign(8 * 1000 + 3, 'x');
        for (auto& c : text)
            c = static_cast<char>(rng());
    }
    void TearDown() override { IDEABlocks::ForcePath(IDEABlocks::BestPath()); }

    void ExpectNoSubkeyLeft(const char* what, const std::uint16_t* subkeys,
                            const std::function<void()>& call) {
        const UsedStack stack = RunOnOwnStack(call);
        ASSERT_FALSE(stack.bytes.empty());
        const auto found = Leftovers(stack, SubkeyPatterns(subkeys));
        EXPECT_TRUE(found.empty())
            << what << " left " << found.size() << " subkey words in its stack, the deepest "
            << (found.empty() ? 0 : stack.bytes.size() - found.front())
            << " bytes below the caller";
    }
};

} // namespace

TEST_P(StackClearing, NoSubkeyStaysInTheStackAfterTheCall) {
    IDEACipher cipher;
    ExpectNoSubkeyLeft("Encrypt", key.EncryptSubkeys(), [&] {
        engine.Encrypt(text.data(), cipher, static_cast<std::uint32_t>(text.size()));
    });
    ASSERT_EQ(cipher.Len, 8u * 1001);

    char* plain = nullptr;
    ExpectNoSubkeyLeft("Decrypt", key.DecryptSubkeys(), [&] { engine.Decrypt(cipher, plain); });
    const std::unique_ptr<char[]> owned(plain);
    ASSERT_EQ(std::string(plain, text.size()), text);

    const std::uint8_t iv[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    IDEACipher chained;
    ExpectNoSubkeyLeft("EncryptCBC", key.EncryptSubkeys(), [&] {
        engine.EncryptCBC(text.data(), chained, static_cast<std::uint32_t>(text.size()), iv);
    });
    char* unchained = nullptr;
    ExpectNoSubkeyLeft("DecryptCBC", key.DecryptSubkeys(),
                       [&] { engine.DecryptCBC(chained, unchained, iv); });
    const std::unique_ptr<char[]> ownedToo(unchained);
    ASSERT_EQ(std::string(unchained, text.size()), text);

    // CTR, which deciphers with the encryption subkeys, three bytes short of
    // whole blocks so that the last block goes through CipherBlock.
    const std::string part = text.substr(0, text.size() - 3);
    IDEACipher counted;
    ExpectNoSubkeyLeft("EncryptCTR", key.EncryptSubkeys(), [&] {
        engine.EncryptCTR(part.data(), counted, static_cast<std::uint32_t>(part.size()), iv);
    });
    char* uncounted = nullptr;
    ExpectNoSubkeyLeft("DecryptCTR", key.EncryptSubkeys(),
                       [&] { engine.DecryptCTR(counted, uncounted, iv); });
    const std::unique_ptr<char[]> ownedAsWell(uncounted);
    ASSERT_EQ(std::string(uncounted, part.size()), part);

    std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ExpectNoSubkeyLeft("CipherBlock", key.EncryptSubkeys(),
                       [&] { IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys()); });
}

TEST(StackClearingCheck, FindsSubkeysLeftInTheStack) {
    // The check itself: a copy of the table and one broadcast subkey put in
    // the stack by the call are found.
    IDEAKey key;
    std::mt19937 rng(5);
    RandomKey(key, rng);
    const std::uint16_t* subkeys = key.EncryptSubkeys();
    const auto patterns = SubkeyPatterns(subkeys);
    for (const int form : {0, 1}) {
        const UsedStack stack = RunOnOwnStack([&] {
            std::uint16_t copy[52];
            for (int i = 0; i < 52; ++i)
                copy[i] = form == 0 ? subkeys[i] : subkeys[17];
            // Keeps the stores, which nothing reads.
            __asm__ __volatile__("" : : "r"(copy) : "memory");
        });
        EXPECT_FALSE(Leftovers(stack, patterns).empty()) << "form " << form;
    }
    EXPECT_TRUE(Leftovers(RunOnOwnStack([] {}), patterns).empty());
}

INSTANTIATE_TEST_SUITE_P(, StackClearing, ::testing::ValuesIn(IDEABlocks::Paths()), PathLabel);
