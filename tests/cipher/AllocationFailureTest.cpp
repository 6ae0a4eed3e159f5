/*
 * Replaces the global allocation operators of this test program to check how encryption and
 * decryption behave when memory runs out and how often they allocate. A test sets failNextArrayNew
 * just before the call that should fail, or zeroes the counter just before the calls it measures.
 * Both are plain globals, so other allocations in between would disturb the result.
 */
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Array allocation in this test program can be told to fail once, and every
// allocation is counted.
namespace {
// Reset by the failing call itself, so later array allocations succeed again.
bool failNextArrayNew = false;
int allocations = 0;

void* Allocate(std::size_t n) {
    ++allocations;
    // malloc(0) may return null, which would look like a failure.
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new[](std::size_t n) {
    if (failNextArrayNew) {
        failNextArrayNew = false;
        throw std::bad_alloc();
    }
    return Allocate(n);
}
void* operator new(std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(AllocationFailure, EncryptLeavesTheContainerEmptyNotDangling) {
    IDEAKey key;
    IDEAEngine engine(&key);
    IDEACipher cipher;
    engine.Encrypt("abcdefgh", cipher, 8);

    // A text of another length, which needs a new array.
    failNextArrayNew = true;
    EXPECT_THROW(engine.Encrypt("abcdefghi", cipher, 9), std::bad_alloc);
    EXPECT_EQ(cipher.Len, 0u);
    EXPECT_EQ(cipher.Buf, nullptr);
    EXPECT_EQ(cipher[0], 0);
    // The destructor now has nothing to release twice.
}

TEST(AllocationFailure, DecryptLeavesTheCallersPointerAlone) {
    IDEAKey key;
    IDEAEngine engine(&key);
    IDEACipher cipher;
    engine.Encrypt("abcdefgh", cipher, 8);

    char sentinel = 0;
    // Not null, so a pointer cleared or replaced by the failed call would be noticed.
    char* plain = &sentinel;
    failNextArrayNew = true;
    EXPECT_THROW(engine.Decrypt(cipher, plain), std::bad_alloc);
    EXPECT_EQ(plain, &sentinel);
}

TEST(AllocationFailure, EncryptAndDecryptAllocateOnlyTheirArrayOnEveryPath) {
    IDEAKey key;
    IDEAEngine engine(&key);
    // 2405 bytes: 300 whole blocks of 8 and a tail of 5.
    const std::string text(8 * 300 + 5, 'k');
    for (const IDEABlocks::Path path : IDEABlocks::Paths()) {
        // A path that ForcePath() refuses is skipped.
        if (!IDEABlocks::ForcePath(path))
            continue;
        IDEACipher cipher;
        allocations = 0;
        engine.Encrypt(text.data(), cipher, static_cast<std::uint32_t>(text.size()));
        EXPECT_EQ(allocations, 1) << path->Name;
        // Again at the same length, into the array it has.
        engine.Encrypt(text.data(), cipher, static_cast<std::uint32_t>(text.size()));
        EXPECT_EQ(allocations, 1) << path->Name;
        char* plain = nullptr;
        allocations = 0;
        engine.Decrypt(cipher, plain);
        EXPECT_EQ(allocations, 1) << path->Name;
        delete[] plain;
    }
    // The forced path outlasts the loop, so the best one is set again for later tests.
    IDEABlocks::ForcePath(IDEABlocks::BestPath());
}
