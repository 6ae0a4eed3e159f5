// A key generation on any clock readings against the bit pairs written out
// plainly. The input is a sequence of 32-bit clock readings: the first for
// BeginGeneration, one for each key press after it; a generation with fewer
// than 64 presses is given up, one with more ends at the 64th.

#include "Check.h"
#include "cipher/IDEAKey.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint32_t> Readings;
std::size_t Next = 0;

std::uint32_t Clock() {
    return Readings[Next++];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Readings.assign(size / 4, 0);
    if (Readings.empty())
        return 0;
    std::memcpy(Readings.data(), data, 4 * Readings.size());

    // A settled key of its own first, so that a given-up generation can be
    // seen to keep its subkeys.
    IDEAKey key;
    std::memset(key.UserKey, 0xC3, sizeof key.UserKey);
    key.ExpandKey();
    std::uint16_t settled[52];
    std::memcpy(settled, key.EncryptKey, sizeof settled);

    Next = 0;
    IDEAKey::Clock = Clock;
    key.BeginGeneration();
    // Key press n (from 1) puts (t(n) - t(n-1)) mod 4 into bits 2((n-1) mod 4)
    // and up of byte (n-1) div 4.
    std::uint8_t expected[16] = {};
    std::size_t presses = 0;
    while (presses < 64 && presses + 1 < Readings.size()) {
        ++presses;
        const unsigned pair = (Readings[presses] - Readings[presses - 1]) % 4;
        expected[(presses - 1) / 4] |= static_cast<std::uint8_t>(pair << 2 * ((presses - 1) % 4));
        FUZZ_CHECK(key.AddKeystroke() == (presses < 64));
        FUZZ_CHECK(key.BytePos == presses / 4);
        FUZZ_CHECK(key.BitShift == 2 * (presses % 4));
    }
    FUZZ_CHECK(std::memcmp(key.UserKey, expected, sizeof expected) == 0);
    FUZZ_CHECK(std::memcmp(key.EncryptKey, settled, sizeof settled) == 0);

    if (presses == 64) {
        FUZZ_CHECK(!key.AddKeystroke()); // full: reads no clock, changes nothing
        FUZZ_CHECK(Next == 65);
        key.EndGeneration();
        IDEAKey same;
        std::memcpy(same.UserKey, expected, sizeof expected);
        same.ExpandKey();
        FUZZ_CHECK(std::memcmp(key.EncryptKey, same.EncryptKey, sizeof same.EncryptKey) == 0);
        FUZZ_CHECK(std::memcmp(key.DecryptKey, same.DecryptKey, sizeof same.DecryptKey) == 0);
        FUZZ_CHECK(key.PrevTime == 0 && key.CurTime == 0);
    }
    IDEAKey::Clock = IDEAKey::SystemClock;
    return 0;
}
