#include "IDEAKey.h"

#include "MulMod65537.h"
#include "Wipe.h"

#include <cstring>
#include <ctime>

namespace {

std::uint16_t Negate(std::uint16_t x) {
    return static_cast<std::uint16_t>(0u - x);
}

// Room for InvertAll's frame, which ExpandKey clears after it: the registers
// it saves and the powers of the words (about 80 bytes as GCC 12 compiles it).
constexpr std::size_t InvertStackBytes = StackScale * 192;

// The inverses of n words at once, each by MulInverse's chain, one step for
// every word before the next step: the chains do not wait for one another.
// Never inlined, so that its frame, with the powers of the key's words, lies
// below its caller's, where WipeStack reaches it.
template <int N>
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void InvertAll(std::uint16_t (&x)[N]) {
    // The nonzero numbers modulo the prime 65537 form a group of 65536
    // elements, so x^65536 = 1 and x^65535 is the inverse of x. The power
    // takes a fixed chain of multiplications, the same for every word: with
    // p(n) = x^(2^n - 1), p(2n) = p(n)^(2^n) * p(n), from p(1) = x to
    // p(16) = x^65535. The word 0 stands for 65536 = -1, its own inverse, as
    // (-1)^65535 = -1 says; so no word needs a case of its own, and nothing
    // branches on the key.
    std::uint16_t power[N];
    for (int n = 1; n < 16; n *= 2) {
        for (int i = 0; i < N; ++i)
            power[i] = x[i];
        for (int s = 0; s < n; ++s)
            for (int i = 0; i < N; ++i)
                power[i] = MulMod65537(power[i], power[i]);
        for (int i = 0; i < N; ++i)
            x[i] = MulMod65537(power[i], x[i]);
    }
}

} // namespace

std::uint32_t IDEAKey::SystemClock() {
    // Only differences modulo 4 are used, so cutting to 32 bits loses nothing.
    return static_cast<std::uint32_t>(std::time(nullptr));
}

IDEAKey::ClockFunction IDEAKey::Clock = IDEAKey::SystemClock;

IDEAKey::IDEAKey() : UserKey{}, PrevTime(0), CurTime(0), BytePos(0), BitShift(0) {
    ExpandKey();
}

IDEAKey::~IDEAKey() {
    Wipe(DecryptKey, sizeof DecryptKey);
    Wipe(EncryptKey, sizeof EncryptKey);
    Wipe(UserKey, sizeof UserKey);
    WipeClockReadings();
}

void IDEAKey::ExpandKey() {
    for (int k = 0; k < 8; ++k)
        EncryptKey[k] = static_cast<std::uint16_t>(UserKey[2 * k] << 8 | UserKey[2 * k + 1]);

    // Each group of eight subkeys is the previous group's 128 bits rotated
    // left by 25: word m of the new group takes the low 7 bits of word m+1
    // and the high 9 bits of word m+2 of the old one. The window points at the
    // old group; position i + 7 is the new word built from old words i and i+1.
    std::uint16_t* window = EncryptKey;
    unsigned i = 1;
    for (int n = 8; n < 52; ++n) {
        window[i + 7] = static_cast<std::uint16_t>(window[i & 7] << 9 | window[(i + 1) & 7] >> 7);
        if (i == 8) {
            window += 8;
            i = 1;
        } else {
            ++i;
        }
    }

    // Decryption runs the rounds backwards with inverted subkeys: the 18
    // inverses first, side by side, in the order the pass below takes them.
    std::uint16_t inverse[18];
    for (int group = 0; group < 9; ++group) {
        inverse[2 * group] = EncryptKey[6 * group];
        inverse[2 * group + 1] = EncryptKey[6 * group + 3];
    }
    InvertAll(inverse);
    WipeStack(InvertStackBytes);

    // One pass reads EncryptKey forwards and fills DecryptKey from its end.
    const std::uint16_t* e = EncryptKey;
    const std::uint16_t* inv = inverse;
    std::uint16_t* d = DecryptKey + 52;
    std::uint16_t t1 = *inv++;
    std::uint16_t t2 = Negate(e[1]);
    std::uint16_t t3 = Negate(e[2]);
    e += 4;
    *--d = *inv++;
    *--d = t3;
    *--d = t2;
    *--d = t1;

    for (int round = 1; round < 8; ++round) {
        t1 = *e++;
        *--d = *e++;
        *--d = t1;

        // The two additive subkeys change places: the round swaps the inner words.
        t1 = *inv++;
        t2 = Negate(e[1]);
        t3 = Negate(e[2]);
        e += 4;
        *--d = *inv++;
        *--d = t2;
        *--d = t3;
        *--d = t1;
    }

    t1 = *e++;
    *--d = *e++;
    *--d = t1;

    t1 = *inv++;
    t2 = Negate(e[1]);
    t3 = Negate(e[2]);
    *--d = *inv;
    *--d = t3;
    *--d = t2;
    *--d = t1;
    Wipe(inverse, sizeof inverse);

    // The compiler may have put key words in vector registers on the way.
    WipeRegisters();
}

std::uint16_t IDEAKey::MulInverse(std::uint16_t x) {
    std::uint16_t word[1] = {x};
    InvertAll(word);
    return word[0];
}

void IDEAKey::BeginGeneration() {
    CurTime = Clock();
    std::memset(UserKey, 0, sizeof UserKey);
    BytePos = 0;
    BitShift = 0;
}

bool IDEAKey::AddKeystroke() {
    // A full key takes no more pairs; a call past the last would write
    // beyond UserKey into the subkey tables.
    if (BytePos >= sizeof UserKey)
        return false;
    PrevTime = CurTime;
    CurTime = Clock();
    // Unsigned subtraction: a clock set back by one second gives the pair 3.
    const unsigned pair = (CurTime - PrevTime) & 3u;
    UserKey[BytePos] = static_cast<std::uint8_t>(UserKey[BytePos] | pair << BitShift);
    if (BitShift == 6) {
        ++BytePos;
        BitShift = 0;
    } else {
        BitShift += 2;
    }
    return BytePos < sizeof UserKey;
}

void IDEAKey::EndGeneration() {
    ExpandKey();
    WipeClockReadings();
}

void IDEAKey::WipeClockReadings() {
    // Their difference modulo 4 is the key's last bit pair.
    Wipe(&PrevTime, sizeof PrevTime);
    Wipe(&CurTime, sizeof CurTime);
}
