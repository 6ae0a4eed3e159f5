#pragma once

#include <cstdint>

class IDEACipher;
class IDEAKey;

// IDEA in ECB mode, and beside it in CBC and CTR mode, under one bound key,
// which the engine only reads.
class IDEAEngine {
public:
    IDEAKey* Key; // not owned; may be null

    explicit IDEAEngine(IDEAKey* key);
    void SetKey(IDEAKey* key);

    // Enciphers len bytes into cipher, the last block filled up with zeros.
    // Throws XNoIDEAKey without a key and XPlaintextTooLong when the filled-up
    // length would not fit 32 bits; cipher is then unchanged.
    void Encrypt(const char* plaintext, IDEACipher& cipher, std::uint32_t len);
    // Deciphers cipher into a new array of cipher.Len bytes, which belongs to
    // the caller (release with delete[]). Throws XNoIDEAKey without a key;
    // plaintext is then unchanged.
    void Decrypt(const IDEACipher& cipher, char*& plaintext);

    // CBC: each plaintext block is XORed with the ciphertext block before it,
    // the first with iv, and then enciphered. Otherwise as Encrypt and
    // Decrypt: the last block filled up with zeros, the same exceptions, the
    // same owners. Enciphering is one block after another; deciphering is
    // not, as every block's XOR takes ciphertext only.
    void EncryptCBC(const char* plaintext, IDEACipher& cipher, std::uint32_t len,
                    const std::uint8_t (&iv)[8]);
    void DecryptCBC(const IDEACipher& cipher, char*& plaintext, const std::uint8_t (&iv)[8]);

    // CTR: iv, read as a 64-bit number with its first byte highest, counts
    // the blocks; block i is XORed with the encipherment of iv + i, modulo
    // 2^64. No fill: the ciphertext is as long as the plaintext, and
    // deciphering is the same XOR, into a new array of cipher.Len bytes
    // (release with delete[]). The counters go through the block paths, all
    // blocks at once. Throws XNoIDEAKey without a key; cipher or plaintext is
    // then unchanged.
    void EncryptCTR(const char* plaintext, IDEACipher& cipher, std::uint32_t len,
                    const std::uint8_t (&iv)[8]);
    void DecryptCTR(const IDEACipher& cipher, char*& plaintext, const std::uint8_t (&iv)[8]);

    // One 8-byte block through the eight rounds and the output transform.
    // Enciphers with EncryptSubkeys, deciphers with DecryptSubkeys. in and out
    // may be the same bytes; neither needs alignment.
    static void CipherBlock(const std::uint8_t* in, std::uint8_t* out,
                            const std::uint16_t* subkeys);
    // a = a * b modulo 65537, the word 0 standing for 65536.
    static void Mul(std::uint16_t& a, std::uint16_t b);
};
