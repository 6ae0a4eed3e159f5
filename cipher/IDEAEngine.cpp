#include "IDEAEngine.h"

#include "HugePages.h"
#include "IDEABlocks.h"
#include "IDEACipher.h"
#include "IDEAKey.h"
#include "Wipe.h"
#include "XNoIDEAKey.h"
#include "XPlaintextTooLong.h"

#include <cstring>

namespace {

constexpr std::uint32_t MaxPlaintextLength = 0xFFFFFFF8u; // 2^32 - 8

std::uint16_t ReadWord(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

void WriteWord(std::uint8_t* p, std::uint16_t w) {
    p[0] = static_cast<std::uint8_t>(w >> 8);
    p[1] = static_cast<std::uint8_t>(w);
}

// Room for the rounds' frame, should the compiler give them one.
constexpr std::size_t BlockStackBytes = 512;

} // namespace

IDEAEngine::IDEAEngine(IDEAKey* key) : Key(nullptr) {
    SetKey(key);
}

void IDEAEngine::SetKey(IDEAKey* key) {
    Key = key;
}

void IDEAEngine::Mul(std::uint16_t& a, std::uint16_t b) {
    // Without a branch on the values: the product is 0 exactly when a or b
    // stands for 65536, and then the result is 1 - a - b (65536 * x = -x).
    const std::uint32_t p = std::uint32_t{a} * b;
    const std::uint32_t lo = p & 0xFFFF;
    const std::uint32_t hi = p >> 16;
    const std::uint32_t product = lo - hi + (lo < hi);
    const std::uint32_t withZero = 1u - a - b;
    const std::uint32_t isZero = 0u - std::uint32_t{p == 0};
    a = static_cast<std::uint16_t>((product & ~isZero) | (withZero & isZero));
}

namespace {

// The body of CipherBlock, never inlined, so that its frame lies below
// CipherBlock's, where WipeStack reaches it.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void BlockRounds(const std::uint8_t* in, std::uint8_t* out, const std::uint16_t* subkeys) {
    constexpr auto Mul = IDEAEngine::Mul;
    const std::uint16_t* k = subkeys;
    std::uint16_t x1 = ReadWord(in);
    std::uint16_t x2 = ReadWord(in + 2);
    std::uint16_t x3 = ReadWord(in + 4);
    std::uint16_t x4 = ReadWord(in + 6);

    for (int round = 0; round < 8; ++round, k += 6) {
        Mul(x1, k[0]);
        x2 = static_cast<std::uint16_t>(x2 + k[1]);
        x3 = static_cast<std::uint16_t>(x3 + k[2]);
        Mul(x4, k[3]);

        const std::uint16_t s3 = x3;
        x3 ^= x1;
        Mul(x3, k[4]);

        const std::uint16_t s2 = x2;
        x2 ^= x4;
        x2 = static_cast<std::uint16_t>(x2 + x3);
        Mul(x2, k[5]);

        x3 = static_cast<std::uint16_t>(x3 + x2);

        x1 ^= x2;
        x4 ^= x3;

        // The inner words leave the round exchanged.
        x2 ^= s3;
        x3 ^= s2;
    }

    Mul(x1, k[0]);
    x3 = static_cast<std::uint16_t>(x3 + k[1]);
    x2 = static_cast<std::uint16_t>(x2 + k[2]);
    Mul(x4, k[3]);

    // x3 before x2 undoes the exchange of the last round.
    WriteWord(out, x1);
    WriteWord(out + 2, x3);
    WriteWord(out + 4, x2);
    WriteWord(out + 6, x4);
}

} // namespace

void IDEAEngine::CipherBlock(const std::uint8_t* in, std::uint8_t* out,
                             const std::uint16_t* subkeys) {
    BlockRounds(in, out, subkeys);
    // What the rounds spilled goes with their frame.
    WipeStack(BlockStackBytes);
}

namespace {

// The length of the ciphertext of len bytes, after the checks both modes make.
std::uint32_t FilledUpLength(const IDEAKey* key, std::uint32_t len) {
    if (key == nullptr)
        throw XNoIDEAKey();
    if (len > MaxPlaintextLength)
        throw XPlaintextTooLong();
    return (len + 7u) & ~7u;
}

} // namespace

void IDEAEngine::Encrypt(const char* plaintext, IDEACipher& cipher, std::uint32_t len) {
    cipher.Allocate(FilledUpLength(Key, len));
    const auto* in = reinterpret_cast<const std::uint8_t*>(plaintext);
    const std::uint32_t rem = len & 7u;
    const std::uint32_t whole = len - rem;

    const std::uint16_t* subkeys = Key->EncryptSubkeys();
    // Whole blocks go through the widest path the processor has; every path
    // gives the bytes of CipherBlock.
    IDEABlocks::CipherBlocks(in, cipher.Buf, whole / 8, subkeys);
    if (rem != 0) {
        std::uint8_t last[8] = {};
        std::memcpy(last, in + whole, rem);
        CipherBlock(last, last, subkeys);
        std::memcpy(cipher.Buf + whole, last, 8);
    }
}

void IDEAEngine::Decrypt(const IDEACipher& cipher, char*& plaintext) {
    if (Key == nullptr)
        throw XNoIDEAKey();

    auto* out = new char[cipher.Len];
    HugePages::Advise(out, cipher.Len);
    const std::uint32_t rem = cipher.Len & 7u;
    const std::uint32_t whole = cipher.Len - rem;
    IDEABlocks::CipherBlocks(cipher.Buf, reinterpret_cast<std::uint8_t*>(out), whole / 8,
                             Key->DecryptSubkeys());
    // Encrypt only makes whole blocks. A partial block at the end cannot be
    // deciphered; its bytes come out as zeros, which also ends the text there.
    std::memset(out + whole, 0, rem);
    plaintext = out;
}

void IDEAEngine::EncryptCBC(const char* plaintext, IDEACipher& cipher, std::uint32_t len,
                            const std::uint8_t (&iv)[8]) {
    cipher.Allocate(FilledUpLength(Key, len));
    const auto* in = reinterpret_cast<const std::uint8_t*>(plaintext);
    const std::uint16_t* subkeys = Key->EncryptSubkeys();
    const std::uint8_t* previous = iv;
    for (std::uint32_t at = 0; at < cipher.Len; at += 8) {
        const std::uint32_t n = len - at < 8 ? len - at : 8;
        std::uint8_t block[8] = {};
        std::memcpy(block, in + at, n);
        for (int i = 0; i < 8; ++i)
            block[i] ^= previous[i];
        // The rounds of CipherBlock, with one wipe of their frame at the end
        // rather than one for every block.
        BlockRounds(block, cipher.Buf + at, subkeys);
        previous = cipher.Buf + at;
    }
    WipeStack(BlockStackBytes);
}

void IDEAEngine::DecryptCBC(const IDEACipher& cipher, char*& plaintext,
                            const std::uint8_t (&iv)[8]) {
    char* out = nullptr;
    Decrypt(cipher, out);
    const std::uint32_t whole = cipher.Len & ~7u;
    for (std::uint32_t i = 0; i < 8 && i < whole; ++i)
        out[i] = static_cast<char>(out[i] ^ iv[i]);
    for (std::uint32_t i = 8; i < whole; ++i)
        out[i] = static_cast<char>(out[i] ^ cipher.Buf[i - 8]);
    plaintext = out;
}

namespace {

// out = in XOR the enciphered counters iv, iv + 1, ..., for n bytes. The
// counters are written into out and enciphered there, on the block paths,
// so that no other buffer is needed; in and out are different bytes.
void CounterStream(const std::uint8_t* in, std::uint8_t* out, std::uint32_t n,
                   const std::uint8_t (&iv)[8], const std::uint16_t* subkeys) {
    std::uint64_t counter = 0;
    for (const std::uint8_t byte : iv)
        counter = counter << 8 | byte;
    const auto writeCounter = [&counter](std::uint8_t* block) {
        for (int i = 0; i < 8; ++i)
            block[i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
        ++counter;
    };
    const std::uint32_t whole = n & ~7u;
    for (std::uint32_t at = 0; at < whole; at += 8)
        writeCounter(out + at);
    IDEABlocks::CipherBlocks(out, out, whole / 8, subkeys);
    for (std::uint32_t i = 0; i < whole; ++i)
        out[i] ^= in[i];
    if (whole < n) {
        std::uint8_t last[8];
        writeCounter(last);
        IDEAEngine::CipherBlock(last, last, subkeys);
        for (std::uint32_t i = whole; i < n; ++i)
            out[i] = in[i] ^ last[i - whole];
    }
}

} // namespace

void IDEAEngine::EncryptCTR(const char* plaintext, IDEACipher& cipher, std::uint32_t len,
                            const std::uint8_t (&iv)[8]) {
    if (Key == nullptr)
        throw XNoIDEAKey();
    cipher.Allocate(len);
    CounterStream(reinterpret_cast<const std::uint8_t*>(plaintext), cipher.Buf, len, iv,
                  Key->EncryptSubkeys());
}

void IDEAEngine::DecryptCTR(const IDEACipher& cipher, char*& plaintext,
                            const std::uint8_t (&iv)[8]) {
    if (Key == nullptr)
        throw XNoIDEAKey();
    auto* out = new char[cipher.Len];
    HugePages::Advise(out, cipher.Len);
    // The same counters, enciphered as before: CTR deciphers with the
    // encryption subkeys.
    CounterStream(cipher.Buf, reinterpret_cast<std::uint8_t*>(out), cipher.Len, iv,
                  Key->EncryptSubkeys());
    plaintext = out;
}
