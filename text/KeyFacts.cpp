/*
 * Answers questions about a key from its first eight encryption words and its byte position,
 * without changing it.
 */
#include "KeyFacts.h"

#include "cipher/IDEAKey.h"

#include <algorithm>
#include <iterator>

bool ZeroKeyInForce(const IDEAKey& key) {
    return std::all_of(key.EncryptKey, key.EncryptKey + 8, [](std::uint16_t w) { return w == 0; });
}

int NonZeroBitPairs(const IDEAKey& key) {
    int pairs = 0;
    for (int word = 0; word < 8; ++word)
        for (int shift = 0; shift < 16; shift += 2)
            pairs += (key.EncryptKey[word] >> shift & 3) != 0;
    return pairs;
}

bool GenerationCompleted(const IDEAKey& key) {
    return key.BytePos == std::size(key.UserKey);
}
