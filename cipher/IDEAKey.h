#pragma once

#include <cstdint>

// One 128-bit IDEA user key with the subkeys of both directions, and the
// state of a key generation from keystroke timing.
//
// The key lives by value in its owner; everything else refers to it by
// pointer. It is never copied: a copy would be key material the destructor
// of the original cannot wipe.
class IDEAKey {
public:
    // The calendar time in whole seconds. Key generation reads it through
    // Clock, which tests replace with a clock of their own.
    using ClockFunction = std::uint32_t (*)();
    static std::uint32_t SystemClock();
    static ClockFunction Clock;

    std::uint8_t UserKey[16];     // most significant byte first
    std::uint16_t EncryptKey[52]; // rounds 1..8 six each, then the output transform
    std::uint16_t DecryptKey[52]; // laid out like EncryptKey
    std::uint32_t PrevTime;       // clock reading before the latest keystroke
    std::uint32_t CurTime;        // clock reading of the latest keystroke
    std::uint32_t BytePos;        // UserKey byte receiving the next bit pair, 0..16
    std::uint32_t BitShift;       // bit position of that pair: 0, 2, 4 or 6

    // A key generation's key presses: one bit pair each, four to a byte of
    // UserKey.
    static constexpr std::int32_t KeyPresses = static_cast<std::int32_t>(sizeof UserKey * 4);

    // The all-zero key, with its subkeys.
    IDEAKey();
    // Overwrites DecryptKey, EncryptKey, UserKey and the clock readings with zeros.
    ~IDEAKey();

    IDEAKey(const IDEAKey&) = delete;
    IDEAKey& operator=(const IDEAKey&) = delete;

    // Derives EncryptKey from UserKey, then DecryptKey from EncryptKey.
    void ExpandKey();
    // The inverse of x under multiplication modulo 65537, the word 0 standing for 65536.
    static std::uint16_t MulInverse(std::uint16_t x);

    const std::uint16_t* EncryptSubkeys() const { return EncryptKey; }
    const std::uint16_t* DecryptSubkeys() const { return DecryptKey; }

    // Key generation: BeginGeneration zeroes UserKey; every AddKeystroke adds
    // two bits, the seconds since the previous reading modulo 4, and returns
    // false once the 64th pair is in; EndGeneration puts the new key in force
    // and overwrites the clock readings with zeros. Until then the subkeys
    // stay those of the previous key.
    void BeginGeneration();
    bool AddKeystroke();
    void EndGeneration();

private:
    void WipeClockReadings();
};
