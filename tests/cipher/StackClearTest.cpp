#include "PathLabel.h"
#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/KeyTrial.h"
#include "cipher/Wipe.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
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

// What the thread does right after the call, before its stack is read: the
// two ways in which the registers a call leaves reach the stack, a signal
// (the kernel saves them all in the signal frame) and the first call of a
// lazily bound function (the dynamic linker's resolver saves them with
// xsave).
enum class Then { Nothing, Signal, LazyBinding };

const char* NameOf(Then then) {
    switch (then) {
    case Then::Nothing:
        return "Returns";
    case Then::Signal:
        return "Signal";
    case Then::LazyBinding:
        return "LazyBinding";
    }
    return "?";
}

void IgnoreSignal(int) {}

// SIGUSR1 with a handler that does nothing, on the thread's own stack; raise
// bound once here, so that its first call does not bind it lazily itself.
void PrepareSignal() {
    static const bool prepared = [] {
        struct sigaction action = {};
        action.sa_handler = IgnoreSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, nullptr);
        raise(SIGUSR1);
        return true;
    }();
    (void)prepared;
}

// LazyProbe.cpp loaded afresh, so that the first call of its function binds
// an entry of its own.
class FreshProbe {
public:
    FreshProbe() {
        void* earlier = dlopen(KOLVANE_LAZY_PROBE, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (earlier != nullptr) {
            dlclose(earlier);
            ADD_FAILURE() << "the probe is still loaded; its entries are bound";
            return;
        }
        handle = dlopen(KOLVANE_LAZY_PROBE, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        Probe = reinterpret_cast<int (*)()>(dlsym(handle, "KolvaneLazyProbe"));
        if (Probe == nullptr)
            ADD_FAILURE() << dlerror();
    }
    ~FreshProbe() {
        if (handle != nullptr)
            dlclose(handle);
    }
    FreshProbe(const FreshProbe&) = delete;
    FreshProbe& operator=(const FreshProbe&) = delete;

    int (*Probe)() = nullptr;

private:
    void* handle = nullptr;
};

// A new thread starts with a copy of its creator's vector registers. So that
// what the call's thread finds in them is the call's, it clears them first
// (by itself: WipeRegisters is what is checked).
#if defined(__x86_64__)
#define KOLVANE_XMM_REGISTERS                                                                      \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",       \
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
#endif
void ClearVectorRegisters() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f"))
        __asm__ __volatile__("vzeroall\n"
                             "vpxord %%zmm16, %%zmm16, %%zmm16\n vpxord %%zmm17, %%zmm17, %%zmm17\n"
                             "vpxord %%zmm18, %%zmm18, %%zmm18\n vpxord %%zmm19, %%zmm19, %%zmm19\n"
                             "vpxord %%zmm20, %%zmm20, %%zmm20\n vpxord %%zmm21, %%zmm21, %%zmm21\n"
                             "vpxord %%zmm22, %%zmm22, %%zmm22\n vpxord %%zmm23, %%zmm23, %%zmm23\n"
                             "vpxord %%zmm24, %%zmm24, %%zmm24\n vpxord %%zmm25, %%zmm25, %%zmm25\n"
                             "vpxord %%zmm26, %%zmm26, %%zmm26\n vpxord %%zmm27, %%zmm27, %%zmm27\n"
                             "vpxord %%zmm28, %%zmm28, %%zmm28\n vpxord %%zmm29, %%zmm29, %%zmm29\n"
                             "vpxord %%zmm30, %%zmm30, %%zmm30\n vpxord %%zmm31, %%zmm31, %%zmm31\n"
                             :
                             :
                             : KOLVANE_XMM_REGISTERS);
    else if (__builtin_cpu_supports("avx"))
        __asm__ __volatile__("vzeroall" : : : KOLVANE_XMM_REGISTERS);
    else
        __asm__ __volatile__("pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n"
                             "pxor %%xmm3, %%xmm3\n pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n"
                             "pxor %%xmm6, %%xmm6\n pxor %%xmm7, %%xmm7\n pxor %%xmm8, %%xmm8\n"
                             "pxor %%xmm9, %%xmm9\n pxor %%xmm10, %%xmm10\n"
                             "pxor %%xmm11, %%xmm11\n pxor %%xmm12, %%xmm12\n"
                             "pxor %%xmm13, %%xmm13\n pxor %%xmm14, %%xmm14\n"
                             "pxor %%xmm15, %%xmm15"
                             :
                             :
                             : KOLVANE_XMM_REGISTERS);
#endif
}

struct Run {
    const std::function<void()>* call;
    Then then = Then::Nothing;
    int (*probe)() = nullptr;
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
// beforehand, then what then says. After that the thread waits without
// calling anything, so nothing overwrites what was left below its frame, and
// the stack is read from here.
UsedStack RunOnOwnStack(const std::function<void()>& call, Then then = Then::Nothing) {
    UsedStack used;
    std::optional<FreshProbe> probe;
    if (then == Then::Signal)
        PrepareSignal();
    if (then == Then::LazyBinding) {
        probe.emplace();
        if (probe->Probe == nullptr)
            return used;
    }
    const std::unique_ptr<std::uint8_t[], FreeStack> stack(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, StackBytes)));
    std::memset(stack.get(), Fill, StackBytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.get(), StackBytes);
    Run run;
    run.call = &call;
    run.then = then;
    run.probe = probe ? probe->Probe : nullptr;
    pthread_t thread;
    auto start = [](void* p) -> void* {
        auto* r = static_cast<Run*>(p);
        r->frame = static_cast<const std::uint8_t*>(__builtin_frame_address(0));
        ClearVectorRegisters();
        (*r->call)();
        if (r->then == Then::Signal)
            raise(SIGUSR1);
        else if (r->then == Then::LazyBinding)
            r->probe();
        r->done.store(true);
        while (!r->release.load()) {
        }
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, start, &run);
    pthread_attr_destroy(&attr);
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

// Both tables' patterns and every run of eight bytes of the user key: what
// the key schedule works on.
std::vector<std::uint64_t> KeyPatterns(const IDEAKey& key) {
    std::vector<std::uint64_t> patterns = SubkeyPatterns(key.EncryptSubkeys());
    const auto decrypt = SubkeyPatterns(key.DecryptSubkeys());
    patterns.insert(patterns.end(), decrypt.begin(), decrypt.end());
    for (std::size_t i = 0; i + 8 <= sizeof key.UserKey; ++i) {
        std::uint64_t run;
        std::memcpy(&run, key.UserKey + i, 8);
        patterns.push_back(run);
    }
    std::sort(patterns.begin(), patterns.end());
    return patterns;
}

void ExpectNothingLeft(const char* what, const std::vector<std::uint64_t>& patterns,
                       const std::function<void()>& call, Then then) {
    const UsedStack stack = RunOnOwnStack(call, then);
    ASSERT_FALSE(stack.bytes.empty());
    const auto found = Leftovers(stack, patterns);
    EXPECT_TRUE(found.empty()) << what << " left " << found.size()
                               << " key words in its stack or its registers, the deepest "
                               << (found.empty() ? 0 : stack.bytes.size() - found.front())
                               << " bytes below the caller";
}

using Case = std::tuple<Path, Then>;

class StackClearing : public ::testing::TestWithParam<Case> {
protected:
    IDEAKey key;
    IDEAEngine engine{&key};
    std::string text;

    void SetUp() override {
        const Path path = std::get<0>(GetParam());
        if (!IDEABlocks::ForcePath(path))
            GTEST_SKIP() << path->Name << " is not available here";
        if (std::get<1>(GetParam()) == Then::LazyBinding && std::getenv("LD_BIND_NOW") != nullptr)
            GTEST_SKIP() << "LD_BIND_NOW is set: nothing is bound lazily";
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
        ExpectNothingLeft(what, SubkeyPatterns(subkeys), call, std::get<1>(GetParam()));
    }
};

// How far below the thread's first frame the call changed its stack.
std::size_t DepthOf(const std::function<void()>& call) {
    const UsedStack stack = RunOnOwnStack(call);
    const auto touched = std::find_if(stack.bytes.begin(), stack.bytes.end(),
                                      [](std::uint8_t b) { return b != Fill; });
    return static_cast<std::size_t>(stack.bytes.end() - touched);
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
std::size_t
NoBlocks(const std::uint8_t*, std::uint8_t*, std::size_t, const std::uint16_t*) {
    return 0;
}

#if defined(__GNUC__)
__attribute__((noinline))
#endif
std::uint64_t
NoKeys(const std::uint8_t (*)[16], std::size_t, const std::uint8_t*, const std::uint8_t*) {
    return 0;
}

std::string CaseLabel(const ::testing::TestParamInfo<Case>& info) {
    return PathLabel({std::get<0>(info.param), info.index}) + "_" + NameOf(std::get<1>(info.param));
}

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

    // The key schedule, on the same key once more.
    ExpectNothingLeft(
        "ExpandKey", KeyPatterns(key), [&] { key.ExpandKey(); }, std::get<1>(GetParam()));
}

TEST(StackDepth, EveryPathClearsTheDepthItsFramesReach) {
    // The depth of the deepest call of the path's function, every count of
    // groups and remainder included, over that of a function that does
    // nothing: what the dispatch must clear after it. Its row may clear up to
    // twice as much, no more, as every call pays for it.
    if (AddressSanitized)
        GTEST_SKIP() << "under AddressSanitizer, which gives frames of its own to the locals of "
                        "this test too, the depths do not compare; there the rows clear the "
                        "most WipeStack clears";
    IDEAKey key;
    std::mt19937 rng(7);
    RandomKey(key, rng);
    const auto bytes = RandomBytes(8 * 1024, rng);
    std::vector<std::uint8_t> out(bytes.size());
    const auto depth = [&](IDEABlocks::BlocksFunction function, std::size_t blocks) {
        return DepthOf([&] { function(bytes.data(), out.data(), blocks, key.EncryptSubkeys()); });
    };
    const std::size_t base = depth(NoBlocks, 0);
    std::vector<std::uint8_t> large(IDEABlocks::StreamingBytes + IDEABlocks::StreamingAlignment);
    std::uint8_t* const streamed = large.data() + (IDEABlocks::StreamingAlignment -
                                                   reinterpret_cast<std::uintptr_t>(large.data()) %
                                                       IDEABlocks::StreamingAlignment);
    for (const Path path : IDEABlocks::Paths()) {
        if (!IDEABlocks::Supported(path)) {
            std::printf("%s: not available here\n", path->Name);
            continue;
        }
        std::size_t deepest = 0;
        for (std::size_t blocks = 3; blocks < 8 * 64; blocks += 8)
            deepest = std::max(deepest, depth(path->Function, blocks));
        // and a call large enough, into an output aligned for it, that its
        // stores are streamed
        deepest = std::max(deepest, DepthOf([&] {
                               path->Function(streamed, streamed, IDEABlocks::StreamingBytes / 8,
                                              key.EncryptSubkeys());
                           }));
        const std::size_t needs = deepest - base;
        std::printf("%s: frames reach %zu bytes, the row clears %zu\n", path->Name, needs,
                    path->StackBytes);
        EXPECT_GE(path->StackBytes, needs) << path->Name;
        EXPECT_LE(path->StackBytes, 2 * needs) << path->Name;
    }
}

TEST(StackDepth, EveryKeyTrialRowClearsTheDepthItsFramesReach) {
    // As for the paths, over a trial that does nothing. The portable row's
    // CipherBlock clears its own frames.
    if (AddressSanitized)
        GTEST_SKIP() << "under AddressSanitizer the depths do not compare; there the vector rows "
                        "clear the most WipeStack clears";
    std::uint8_t keys[KeyTrial::MaxKeys][16] = {};
    const std::uint8_t block[8] = {};
    const auto depth = [&](KeyTrial::TrialFunction function, std::size_t count) {
        return DepthOf([&] { function(keys, count, block, block); });
    };
    const std::size_t base = depth(NoKeys, 0);
    for (const KeyTrial::PathRow& path : KeyTrial::Paths()) {
        if (!KeyTrial::Supported(path)) {
            std::printf("key trial %s: not available here\n", path.Name);
            continue;
        }
        if (!path.Needs)
            continue;
        const std::size_t needs = depth(path.Function, KeyTrial::MaxKeys) - base;
        std::printf("key trial %s: frames reach %zu bytes, the row clears %zu\n", path.Name, needs,
                    path.StackBytes);
        EXPECT_GE(path.StackBytes, needs) << path.Name;
        EXPECT_LE(path.StackBytes, 2 * needs) << path.Name;
    }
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

TEST(StackClearingKeyTrial, NoKeyTriedStaysInTheStackAfterTheCall) {
    // The user keys and the subkeys of every lane, in every form the
    // cipher's paths keep them. The vector rows hold word m of a key in a
    // lane beside the other keys' words m: with one key in every lane that is
    // the form of a broadcast subkey. Then keys that all differ, and a short
    // batch, which the dispatch copies; as the call leaves the stack, and
    // after a signal and a lazy binding, which store the registers there.
    std::mt19937 rng(31);
    const auto randomKey = [&] {
        std::array<std::uint8_t, 16> key;
        for (auto& b : key)
            b = static_cast<std::uint8_t>(rng());
        return key;
    };
    const auto sameKey = randomKey();
    std::uint8_t same[KeyTrial::MaxKeys][16];
    std::uint8_t differ[KeyTrial::MaxKeys][16];
    std::vector<std::uint64_t> patterns;
    for (std::size_t i = 0; i < KeyTrial::MaxKeys; ++i) {
        std::memcpy(same[i], sameKey.data(), 16);
        std::memcpy(differ[i], randomKey().data(), 16);
    }
    for (const std::uint8_t* userKey : {same[0], differ[0], differ[1], differ[2]}) {
        IDEAKey key;
        std::memcpy(key.UserKey, userKey, 16);
        key.ExpandKey();
        const auto ofKey = SubkeyPatterns(key.EncryptSubkeys());
        patterns.insert(patterns.end(), ofKey.begin(), ofKey.end());
    }
    for (const auto& userKey : differ)
        for (int at = 0; at + 8 <= 16; ++at) {
            std::uint64_t run;
            std::memcpy(&run, userKey + at, 8);
            patterns.push_back(run);
        }
    std::sort(patterns.begin(), patterns.end());
    const std::uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::uint8_t cipher[8] = {};
    struct Batch {
        const char* name;
        const std::uint8_t (*keys)[16];
        std::size_t count;
    };
    const Batch batches[] = {{"one key in every lane", same, KeyTrial::MaxKeys},
                             {"keys that differ", differ, KeyTrial::MaxKeys},
                             {"a short batch", differ, KeyTrial::MaxKeys - 3}};
    for (const KeyTrial::PathRow& path : KeyTrial::Paths()) {
        if (!KeyTrial::Supported(path))
            continue;
        for (const Then then : {Then::Nothing, Then::Signal, Then::LazyBinding}) {
            if (then == Then::LazyBinding && std::getenv("LD_BIND_NOW") != nullptr)
                continue;
            for (const Batch& batch : batches) {
                const UsedStack stack = RunOnOwnStack(
                    [&] {
                        volatile std::uint64_t found =
                            KeyTrial::MatchingKeys(path, batch.keys, batch.count, plain, cipher);
                        (void)found;
                    },
                    then);
                ASSERT_FALSE(stack.bytes.empty());
                const auto found = Leftovers(stack, patterns);
                EXPECT_TRUE(found.empty())
                    << path.Name << ", " << batch.name << ", " << NameOf(then)
                    << ": MatchingKeys left " << found.size()
                    << " words of keys in its stack or its registers, the deepest "
                    << (found.empty() ? 0 : stack.bytes.size() - found.front())
                    << " bytes below the caller";
            }
        }
    }
}

#if defined(__x86_64__)
TEST(StackClearingCheck, FindsSubkeysLeftInARegister) {
    // A broadcast subkey that the call leaves in a vector register reaches
    // the stack through a signal and through a lazy binding, and not when the
    // thread just goes on.
    if (std::getenv("LD_BIND_NOW") != nullptr)
        GTEST_SKIP() << "LD_BIND_NOW is set: nothing is bound lazily";
    IDEAKey key;
    std::mt19937 rng(6);
    RandomKey(key, rng);
    const auto patterns = SubkeyPatterns(key.EncryptSubkeys());
    const std::uint64_t broadcast[2] = {0x0001000100010001u * key.EncryptKey[23],
                                        0x0001000100010001u * key.EncryptKey[23]};
    const auto leaveInRegister = [&] {
        __asm__ __volatile__("movdqu %0, %%xmm7" : : "m"(broadcast) : "xmm7");
    };
    EXPECT_TRUE(Leftovers(RunOnOwnStack(leaveInRegister), patterns).empty());
    for (const Then then : {Then::Signal, Then::LazyBinding})
        EXPECT_FALSE(Leftovers(RunOnOwnStack(leaveInRegister, then), patterns).empty())
            << NameOf(then);
}
#endif

#if defined(__x86_64__)
namespace {

// Every vector register of this processor, and the AVX-512 masks, filled with
// the 64 bytes at pattern.
void FillVectorRegisters(const std::uint64_t (&pattern)[8]) {
    if (__builtin_cpu_supports("avx512bw")) {
        // The compiler of this file does not use ZMM16 to ZMM31 or the masks.
        __asm__ __volatile__(
            "vmovdqu64 (%0), %%zmm0\n vmovdqu64 (%0), %%zmm1\n vmovdqu64 (%0), %%zmm2\n"
            "vmovdqu64 (%0), %%zmm3\n vmovdqu64 (%0), %%zmm4\n vmovdqu64 (%0), %%zmm5\n"
            "vmovdqu64 (%0), %%zmm6\n vmovdqu64 (%0), %%zmm7\n vmovdqu64 (%0), %%zmm8\n"
            "vmovdqu64 (%0), %%zmm9\n vmovdqu64 (%0), %%zmm10\n vmovdqu64 (%0), %%zmm11\n"
            "vmovdqu64 (%0), %%zmm12\n vmovdqu64 (%0), %%zmm13\n vmovdqu64 (%0), %%zmm14\n"
            "vmovdqu64 (%0), %%zmm15\n vmovdqu64 (%0), %%zmm16\n vmovdqu64 (%0), %%zmm17\n"
            "vmovdqu64 (%0), %%zmm18\n vmovdqu64 (%0), %%zmm19\n vmovdqu64 (%0), %%zmm20\n"
            "vmovdqu64 (%0), %%zmm21\n vmovdqu64 (%0), %%zmm22\n vmovdqu64 (%0), %%zmm23\n"
            "vmovdqu64 (%0), %%zmm24\n vmovdqu64 (%0), %%zmm25\n vmovdqu64 (%0), %%zmm26\n"
            "vmovdqu64 (%0), %%zmm27\n vmovdqu64 (%0), %%zmm28\n vmovdqu64 (%0), %%zmm29\n"
            "vmovdqu64 (%0), %%zmm30\n vmovdqu64 (%0), %%zmm31\n"
            "kmovq (%0), %%k1\n kmovq (%0), %%k2\n kmovq (%0), %%k3\n kmovq (%0), %%k4\n"
            "kmovq (%0), %%k5\n kmovq (%0), %%k6\n kmovq (%0), %%k7\n"
            :
            : "r"(pattern)
            : "memory", KOLVANE_XMM_REGISTERS);
    } else if (__builtin_cpu_supports("avx")) {
        __asm__ __volatile__(
            "vmovdqu (%0), %%ymm0\n vmovdqu (%0), %%ymm1\n vmovdqu (%0), %%ymm2\n"
            "vmovdqu (%0), %%ymm3\n vmovdqu (%0), %%ymm4\n vmovdqu (%0), %%ymm5\n"
            "vmovdqu (%0), %%ymm6\n vmovdqu (%0), %%ymm7\n vmovdqu (%0), %%ymm8\n"
            "vmovdqu (%0), %%ymm9\n vmovdqu (%0), %%ymm10\n vmovdqu (%0), %%ymm11\n"
            "vmovdqu (%0), %%ymm12\n vmovdqu (%0), %%ymm13\n vmovdqu (%0), %%ymm14\n"
            "vmovdqu (%0), %%ymm15\n"
            :
            : "r"(pattern)
            : "memory", KOLVANE_XMM_REGISTERS);
    } else {
        __asm__ __volatile__("movdqu (%0), %%xmm0\n movdqu (%0), %%xmm1\n movdqu (%0), %%xmm2\n"
                             "movdqu (%0), %%xmm3\n movdqu (%0), %%xmm4\n movdqu (%0), %%xmm5\n"
                             "movdqu (%0), %%xmm6\n movdqu (%0), %%xmm7\n movdqu (%0), %%xmm8\n"
                             "movdqu (%0), %%xmm9\n movdqu (%0), %%xmm10\n movdqu (%0), %%xmm11\n"
                             "movdqu (%0), %%xmm12\n movdqu (%0), %%xmm13\n movdqu (%0), %%xmm14\n"
                             "movdqu (%0), %%xmm15\n"
                             :
                             : "r"(pattern)
                             : "memory", KOLVANE_XMM_REGISTERS);
    }
}

} // namespace

TEST(WipeRegisters, ClearsEveryVectorRegister) {
    // A broadcast subkey in every register reaches the signal frame, and
    // after WipeRegisters none of it does.
    IDEAKey key;
    std::mt19937 rng(8);
    RandomKey(key, rng);
    const auto patterns = SubkeyPatterns(key.EncryptSubkeys());
    std::uint64_t broadcast[8];
    for (auto& word : broadcast)
        word = 0x0001000100010001u * key.EncryptKey[29];
    EXPECT_FALSE(
        Leftovers(RunOnOwnStack([&] { FillVectorRegisters(broadcast); }, Then::Signal), patterns)
            .empty());
    const auto found = Leftovers(RunOnOwnStack(
                                     [&] {
                                         FillVectorRegisters(broadcast);
                                         WipeRegisters();
                                     },
                                     Then::Signal),
                                 patterns);
    EXPECT_TRUE(found.empty()) << found.size() << " words left";
}
#endif

INSTANTIATE_TEST_SUITE_P(, StackClearing,
                         ::testing::Combine(::testing::ValuesIn(IDEABlocks::Paths()),
                                            ::testing::Values(Then::Nothing, Then::Signal,
                                                              Then::LazyBinding)),
                         CaseLabel);
