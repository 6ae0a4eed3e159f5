// Encrypt and Decrypt on every path this processor has, against CipherBlock
// block by block. The input is a 16-byte user key and the plaintext; the same
// bytes also serve as a container of any length to decipher.

#include "Check.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/BlockByBlock.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using IDEABlocks::Path;

namespace {

void CheckPath(IDEAEngine& engine, const std::uint8_t* data, std::uint32_t n) {
    const IDEAKey& key = *engine.Key;
    IDEACipher cipher;
    engine.Encrypt(reinterpret_cast<const char*>(data), cipher, n);
    const auto expected = CipherBlockByBlock(data, n, key.EncryptSubkeys());
    FUZZ_CHECK(cipher.Len == expected.size());
    FUZZ_CHECK(n == 0 || std::memcmp(cipher.Buf, expected.data(), cipher.Len) == 0);

    char* raw = nullptr;
    engine.Decrypt(cipher, raw);
    const std::unique_ptr<char[]> plain(raw);
    FUZZ_CHECK(n == 0 || std::memcmp(plain.get(), data, n) == 0);
    for (std::uint32_t i = n; i < cipher.Len; ++i)
        FUZZ_CHECK(plain[i] == 0);

    // The same bytes as a container of their own length: the whole blocks
    // deciphered, the partial one at the end zeros.
    IDEACipher odd;
    odd.Allocate(n);
    if (n != 0)
        std::memcpy(odd.Buf, data, n);
    engine.Decrypt(odd, raw);
    const std::unique_ptr<char[]> oddPlain(raw);
    const std::uint32_t whole = n / 8 * 8;
    const auto blocks = CipherBlockByBlock(data, whole, key.DecryptSubkeys());
    FUZZ_CHECK(whole == 0 || std::memcmp(oddPlain.get(), blocks.data(), whole) == 0);
    for (std::uint32_t i = whole; i < n; ++i)
        FUZZ_CHECK(oddPlain[i] == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IDEAKey key;
    const std::size_t keyBytes = size < 16 ? size : 16;
    if (keyBytes != 0)
        std::memcpy(key.UserKey, data, keyBytes);
    key.ExpandKey();
    IDEAEngine engine(&key);

    const auto n = static_cast<std::uint32_t>(size - keyBytes);
    for (const Path path : IDEABlocks::Paths()) {
        if (IDEABlocks::ForcePath(path))
            CheckPath(engine, data + keyBytes, n);
    }
    IDEABlocks::ForcePath(IDEABlocks::BestPath());
    return 0;
}
