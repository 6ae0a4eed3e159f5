// Run under valgrind's memcheck: the subkeys and the data are marked as
// undefined, so every conditional jump and every memory address that depends
// on them is reported as a use of an undefined value, and valgrind fails the
// run. The same for the key schedule on a secret user key, for a key
// generation on secret clock readings, and for a search's trial of secret
// user keys on a secret block. Without valgrind the marks do nothing
// and only the results are checked.

#include "RandomKey.h"
#include "cipher/IDEABlocks.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/KeyTrial.h"
#include "cipher/Processor.h"
#include "tests/BlockByBlock.h"

#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

using IDEABlocks::Path;

namespace {

// Block counts that reach every loop of every path: the widest groups, single
// groups, what is left for the narrower paths, and the portable path's pairs,
// single pairs and last odd block; then the zero-filled last block of Encrypt.
constexpr std::uint32_t Lengths[] = {8 * 301 + 5, 8 * 9 + 3, 8, 3};

void MarkSecret(const void* p, std::size_t n) {
    (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}

void MarkPublic(const void* p, std::size_t n) {
    (void)VALGRIND_MAKE_MEM_DEFINED(p, n);
}

bool CheckPath(Path path, IDEAEngine& engine, const IDEAKey& key,
               const std::vector<std::uint8_t>& plain) {
    bool ok = true;
    for (const std::uint32_t len : Lengths) {
        // The reference on public values, before anything is marked.
        const auto expected = CipherBlockByBlock(plain.data(), len, key.EncryptSubkeys());

        std::vector<std::uint8_t> secret(plain.begin(), plain.begin() + len);
        MarkSecret(key.EncryptKey, sizeof key.EncryptKey);
        MarkSecret(key.DecryptKey, sizeof key.DecryptKey);
        MarkSecret(secret.data(), secret.size());

        std::uint8_t block[8] = {};
        if (len >= 8)
            IDEAEngine::CipherBlock(secret.data(), block, key.EncryptSubkeys());
        IDEACipher cipher;
        engine.Encrypt(reinterpret_cast<const char*>(secret.data()), cipher, len);
        char* out = nullptr;
        engine.Decrypt(cipher, out); // deciphers the still secret ciphertext
        std::unique_ptr<char[]> deciphered(out);

        MarkPublic(key.EncryptKey, sizeof key.EncryptKey);
        MarkPublic(key.DecryptKey, sizeof key.DecryptKey);
        MarkPublic(block, sizeof block);
        MarkPublic(cipher.Buf, cipher.Len);
        MarkPublic(out, cipher.Len);

        if (len >= 8 && std::memcmp(block, expected.data(), 8) != 0) {
            std::printf("%s: CipherBlock differs\n", path->Name);
            ok = false;
        }
        if (cipher.Len != expected.size() ||
            std::memcmp(cipher.Buf, expected.data(), expected.size()) != 0) {
            std::printf("%s: Encrypt of %u bytes differs\n", path->Name, len);
            ok = false;
        }
        if (std::memcmp(out, plain.data(), len) != 0) {
            std::printf("%s: Decrypt of %u bytes differs\n", path->Name, len);
            ok = false;
        }
    }
    return ok;
}

// EncryptCBC, one block after another in registers, and DecryptCBC, on a
// secret key and plaintext (the vector public, as the picture window shows
// it), against CipherBlock chained by hand.
bool CheckCBC(IDEAEngine& engine, const IDEAKey& key, const std::vector<std::uint8_t>& plain) {
    const std::uint8_t iv[8] = {0x3c, 0x91, 0x07, 0xe2, 0x55, 0xaa, 0x18, 0xf0};
    bool ok = true;
    for (const std::uint32_t len : Lengths) {
        std::vector<std::uint8_t> expected((len + 7) / 8 * 8, 0);
        std::memcpy(expected.data(), plain.data(), len);
        const std::uint8_t* previous = iv;
        for (std::size_t at = 0; at < expected.size(); at += 8) {
            for (int i = 0; i < 8; ++i)
                expected[at + i] ^= previous[i];
            IDEAEngine::CipherBlock(expected.data() + at, expected.data() + at,
                                    key.EncryptSubkeys());
            previous = expected.data() + at;
        }

        std::vector<std::uint8_t> secret(plain.begin(), plain.begin() + len);
        MarkSecret(key.EncryptKey, sizeof key.EncryptKey);
        MarkSecret(key.DecryptKey, sizeof key.DecryptKey);
        MarkSecret(secret.data(), secret.size());
        IDEACipher cipher;
        engine.EncryptCBC(reinterpret_cast<const char*>(secret.data()), cipher, len, iv);
        char* out = nullptr;
        engine.DecryptCBC(cipher, out, iv);
        const std::unique_ptr<char[]> deciphered(out);
        MarkPublic(key.EncryptKey, sizeof key.EncryptKey);
        MarkPublic(key.DecryptKey, sizeof key.DecryptKey);
        MarkPublic(cipher.Buf, cipher.Len);
        MarkPublic(out, cipher.Len);

        if (cipher.Len != expected.size() ||
            std::memcmp(cipher.Buf, expected.data(), expected.size()) != 0) {
            std::printf("EncryptCBC of %u bytes differs\n", len);
            ok = false;
        }
        if (std::memcmp(out, plain.data(), len) != 0) {
            std::printf("DecryptCBC of %u bytes differs\n", len);
            ok = false;
        }
    }
    if (ok)
        std::printf("EncryptCBC and DecryptCBC: checked\n");
    return ok;
}

// ExpandKey on a secret user key, as at every new key.
bool CheckExpandKey(const IDEAKey& reference) {
    IDEAKey key;
    std::memcpy(key.UserKey, reference.UserKey, sizeof key.UserKey);
    MarkSecret(key.UserKey, sizeof key.UserKey);
    key.ExpandKey();
    MarkPublic(key.UserKey, sizeof key.UserKey);
    MarkPublic(key.EncryptKey, sizeof key.EncryptKey);
    MarkPublic(key.DecryptKey, sizeof key.DecryptKey);
    if (std::memcmp(key.EncryptKey, reference.EncryptKey, sizeof key.EncryptKey) != 0 ||
        std::memcmp(key.DecryptKey, reference.DecryptKey, sizeof key.DecryptKey) != 0) {
        std::printf("ExpandKey differs\n");
        return false;
    }
    std::printf("ExpandKey: checked\n");
    return true;
}

// A key generation whose clock readings are secret: their differences are
// the key.
std::uint32_t SecretReadings[65];
std::size_t NextReading = 0;

std::uint32_t SecretClock() {
    return SecretReadings[NextReading++];
}

bool CheckKeyGeneration(std::mt19937& rng) {
    for (auto& r : SecretReadings)
        r = static_cast<std::uint32_t>(rng());
    std::uint8_t expected[16] = {};
    for (int n = 1; n <= 64; ++n) {
        const unsigned pair = (SecretReadings[n] - SecretReadings[n - 1]) & 3u;
        expected[(n - 1) / 4] =
            static_cast<std::uint8_t>(expected[(n - 1) / 4] | pair << 2 * ((n - 1) % 4));
    }
    IDEAKey reference;
    std::memcpy(reference.UserKey, expected, sizeof expected);
    reference.ExpandKey();

    IDEAKey key;
    MarkSecret(SecretReadings, sizeof SecretReadings);
    NextReading = 0;
    IDEAKey::Clock = SecretClock;
    key.BeginGeneration();
    while (key.AddKeystroke()) {
    }
    key.EndGeneration();
    IDEAKey::Clock = IDEAKey::SystemClock;
    MarkPublic(SecretReadings, sizeof SecretReadings);
    MarkPublic(&key, sizeof key);
    if (std::memcmp(key.UserKey, expected, sizeof expected) != 0 ||
        std::memcmp(key.EncryptKey, reference.EncryptKey, sizeof key.EncryptKey) != 0) {
        std::printf("key generation differs\n");
        return false;
    }
    std::printf("key generation: checked\n");
    return true;
}

// Under valgrind the program's own query says no to AVX-512BW whatever the
// processor, as valgrind hides it; the kernel's list of flags does not.
bool ProcessorItselfHasAVX512BW() {
    if (!RUNNING_ON_VALGRIND)
        return ProcessorHas(InstructionSet::AVX512BW);
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("flags", 0) == 0)
            return (line + ' ').find(" avx512bw ") != std::string::npos;
    return false;
}

// A search's trial of many user keys on a known block, all secret: which key
// matches comes out only in the result.
bool CheckKeyTrial(std::mt19937& rng) {
    std::uint8_t keys[KeyTrial::MaxKeys][16];
    for (auto& key : keys)
        for (auto& b : key)
            b = static_cast<std::uint8_t>(rng());
    std::uint8_t plain[8];
    for (auto& b : plain)
        b = static_cast<std::uint8_t>(rng());
    IDEAKey sought;
    std::memcpy(sought.UserKey, keys[9], 16);
    sought.ExpandKey();
    std::uint8_t cipher[8];
    IDEAEngine::CipherBlock(plain, cipher, sought.EncryptSubkeys());
    bool ok = true;
    for (const KeyTrial::PathRow& path : KeyTrial::Paths()) {
        if (!KeyTrial::Supported(path)) {
            if (path.Needs == InstructionSet::AVX512BW && RUNNING_ON_VALGRIND &&
                ProcessorItselfHasAVX512BW())
                std::printf("key trial %s: not checked: valgrind cannot run AVX-512 code; its "
                            "source is the AVX2 row's, and AVX512BranchesMatchAVX2 compares "
                            "their jumps\n",
                            path.Name);
            else
                std::printf("key trial %s: not available here\n", path.Name);
            continue;
        }
        // A full batch and a short one, which the dispatch fills up.
        bool same = true;
        for (const std::size_t count : {KeyTrial::MaxKeys, std::size_t{13}}) {
            MarkSecret(keys, sizeof keys);
            MarkSecret(plain, sizeof plain);
            MarkSecret(cipher, sizeof cipher);
            std::uint64_t found = KeyTrial::MatchingKeys(path, keys, count, plain, cipher);
            MarkPublic(&found, sizeof found);
            MarkPublic(keys, sizeof keys);
            MarkPublic(plain, sizeof plain);
            MarkPublic(cipher, sizeof cipher);
            same = same && found == std::uint64_t{1} << 9;
        }
        if (!same) {
            std::printf("key trial %s differs\n", path.Name);
            ok = false;
        } else {
            std::printf("key trial %s: checked\n", path.Name);
        }
    }
    return ok;
}

} // namespace

int main() {
    IDEAKey key;
    std::mt19937 rng(2024);
    RandomKey(key, rng);
    IDEAEngine engine(&key);
    std::vector<std::uint8_t> plain(8 * 302);
    for (auto& b : plain)
        b = static_cast<std::uint8_t>(rng());

    bool ok = CheckExpandKey(key);
    ok = CheckKeyGeneration(rng) && ok;
    ok = CheckKeyTrial(rng) && ok;
    ok = CheckCBC(engine, key, plain) && ok;
    for (const Path path : IDEABlocks::Paths()) {
        if (!IDEABlocks::ForcePath(path)) {
            if (path->Needs == InstructionSet::AVX512BW && !ProcessorItselfHasAVX512BW())
                std::printf("%s: not checked: this processor has no AVX-512BW\n", path->Name);
            else if (path->Needs == InstructionSet::AVX512BW && RUNNING_ON_VALGRIND)
                std::printf("%s: not checked: valgrind cannot run AVX-512 code and hides it "
                            "from the program; its rounds are the AVX2 path's source, and "
                            "AVX512BranchesMatchAVX2 compares their jumps\n",
                            path->Name);
            else
                std::printf("%s: not available here\n", path->Name);
            continue;
        }
        if (CheckPath(path, engine, key, plain))
            std::printf("%s: checked\n", path->Name);
        else
            ok = false;
    }
    return ok ? 0 : 1;
}
