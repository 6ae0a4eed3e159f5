#include "IDEAEngine.h"

#include "HugePages.h"
#include "IDEABlocks.h"
#include "IDEACipher.h"
#include "IDEAKey.h"
#include "MulMod65537.h"
#include "Wipe.h"
#include "XNoIDEAKey.h"
#include "XPlaintextTooLong.h"

#include <cstring>

namespace {

constexpr std::uint32_t MaxPlaintextLength = 0xFFFFFFF8u; // 2^32 - 8

// A big-endian word, zero-extended in its register, as the rounds hold it
// (MulMod65537.h): the byte swap in the low half of the register that the load
// zero-extended, which leaves its upper half zero without a further step.
std::uint32_t ReadWord(const std::uint8_t* p) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint32_t w;
    __asm__("movzwl %[m], %[w]\n\t"
            "rolw $8, %w[w]"
            : [w] "=r"(w)
            : [m] "m"(*reinterpret_cast<const std::uint16_t*>(p))
            : "cc");
    return w;
#else
    return static_cast<std::uint32_t>(p[0] << 8 | p[1]);
#endif
}

void WriteWord(std::uint8_t* p, std::uint16_t w) {
    p[0] = static_cast<std::uint8_t>(w >> 8);
    p[1] = static_cast<std::uint8_t>(w);
}

// Tells the compiler that memory at p may be read here, which keeps the stores
// before apart from those after.
void KeepStoresApart([[maybe_unused]] const void* p) {
#if defined(__GNUC__)
    __asm__("" : : "r"(p) : "memory");
#endif
}

// A block's words, each on its own. Written one after another, the compiler
// would merge the eight bytes into one store built up by shifts and ORs, a
// chain as long as two multiplications that the next block, reading them
// back, waits on.
void WriteWords(std::uint8_t* p, std::uint32_t x1, std::uint32_t x2, std::uint32_t x3,
                std::uint32_t x4) {
    WriteWord(p, static_cast<std::uint16_t>(x1));
    KeepStoresApart(p);
    WriteWord(p + 2, static_cast<std::uint16_t>(x2));
    KeepStoresApart(p);
    WriteWord(p + 4, static_cast<std::uint16_t>(x3));
    KeepStoresApart(p);
    WriteWord(p + 6, static_cast<std::uint16_t>(x4));
}

// Room for the frame of BlockRounds or ChainedRounds: the registers they save
// and the few words they spill (about 90 bytes as GCC 12 compiles them).
constexpr std::size_t BlockStackBytes = StackScale * 192;

} // namespace

IDEAEngine::IDEAEngine(IDEAKey* key) : Key(nullptr) {
    SetKey(key);
}

void IDEAEngine::SetKey(IDEAKey* key) {
    Key = key;
}

void IDEAEngine::Mul(std::uint16_t& a, std::uint16_t b) {
    a = MulMod65537(a, b);
}

namespace {

#if defined(__GNUC__)
#define KOLVANE_ALWAYS_INLINE inline __attribute__((always_inline))
#define KOLVANE_NOINLINE __attribute__((noinline))
#else
#define KOLVANE_ALWAYS_INLINE inline
#define KOLVANE_NOINLINE
#endif

// The eight rounds and the output transform on a block's four words, which
// stay in registers from the block before to the block after (the word
// variables, not a struct, which the compiler would pack into one), each
// zero-extended in 32 bits (MulHeldWords).
KOLVANE_ALWAYS_INLINE void Rounds(std::uint32_t& w1, std::uint32_t& w2, std::uint32_t& w3,
                                  std::uint32_t& w4, const std::uint16_t* subkeys) {
    const std::uint16_t* k = subkeys;
    std::uint32_t x1 = w1, x2 = w2, x3 = w3, x4 = w4;

    for (int round = 0; round < 8; ++round, k += 6) {
        x1 = MulHeldWords(x1, k[0]);
        x2 = AddHeldWords(x2, k[1]);
        x3 = AddHeldWords(x3, k[2]);
        x4 = MulHeldWords(x4, k[3]);

        const std::uint32_t s3 = x3;
        x3 ^= x1;
        x3 = MulHeldWords(x3, k[4]);

        const std::uint32_t s2 = x2;
        x2 ^= x4;
        x2 = AddHeldWords(x2, static_cast<std::uint16_t>(x3));
        x2 = MulHeldWords(x2, k[5]);

        x3 = AddHeldWords(x3, static_cast<std::uint16_t>(x2));

        x1 ^= x2;
        x4 ^= x3;

        // The inner words leave the round exchanged.
        x2 ^= s3;
        x3 ^= s2;
    }

    // x3 before x2 undoes the exchange of the last round.
    w1 = MulHeldWords(x1, k[0]);
    w2 = AddHeldWords(x3, k[1]);
    w3 = AddHeldWords(x2, k[2]);
    w4 = MulHeldWords(x4, k[3]);
}

// The body of CipherBlock, never inlined, so that its frame lies below
// CipherBlock's, where WipeStack reaches it.
KOLVANE_NOINLINE void BlockRounds(const std::uint8_t* in, std::uint8_t* out,
                                  const std::uint16_t* subkeys) {
    std::uint32_t x1 = ReadWord(in), x2 = ReadWord(in + 2), x3 = ReadWord(in + 4),
                  x4 = ReadWord(in + 6);
    Rounds(x1, x2, x3, x4, subkeys);
    WriteWords(out, x1, x2, x3, x4);
}

// EncryptCBC's blocks from in to out, each XORed with the ciphertext block
// before it, the first with the 8 bytes at previous; the last ciphertext
// block's words stay in registers for the next block. Never inlined, for the
// same reason as BlockRounds.
KOLVANE_NOINLINE void ChainedRounds(const std::uint8_t* in, std::uint8_t* out, std::uint32_t blocks,
                                    const std::uint8_t* previous, const std::uint16_t* subkeys) {
    std::uint32_t x1 = ReadWord(previous), x2 = ReadWord(previous + 2), x3 = ReadWord(previous + 4),
                  x4 = ReadWord(previous + 6);
    for (std::uint32_t b = 0; b < blocks; ++b, in += 8, out += 8) {
        x1 ^= ReadWord(in);
        x2 ^= ReadWord(in + 2);
        x3 ^= ReadWord(in + 4);
        x4 ^= ReadWord(in + 6);
        Rounds(x1, x2, x3, x4, subkeys);
        WriteWords(out, x1, x2, x3, x4);
    }
}

#undef KOLVANE_ALWAYS_INLINE
#undef KOLVANE_NOINLINE

} // namespace

void IDEAEngine::CipherBlock(const std::uint8_t* in, std::uint8_t* out,
                             const std::uint16_t* subkeys) {
    BlockRounds(in, out, subkeys);
    // What the rounds spilled goes with their frame, and what they left in
    // registers with those.
    WipeStack(BlockStackBytes);
    WipeRegisters();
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
    const std::uint32_t whole = len / 8;
    ChainedRounds(in, cipher.Buf, whole, iv, subkeys);
    if (8 * whole < cipher.Len) {
        // The last block filled up with zeros, as Encrypt's, chained to the
        // ciphertext block before it.
        std::uint8_t last[8] = {};
        std::memcpy(last, in + 8 * whole, len - 8 * whole);
        ChainedRounds(last, cipher.Buf + 8 * whole, 1, whole == 0 ? iv : cipher.Buf + 8 * whole - 8,
                      subkeys);
    }
    // The rounds' frames with one wipe at the end rather than one for every
    // block, and what they left in registers with those.
    WipeStack(BlockStackBytes);
    WipeRegisters();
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
