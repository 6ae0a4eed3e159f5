#pragma once

#include <cstdint>

// An owned ciphertext: Len bytes at Buf, always whole 8-byte blocks after
// IDEAEngine::Encrypt. The plaintext's own length is not recorded.
class IDEACipher {
public:
    std::uint32_t Len;
    std::uint8_t* Buf;

    IDEACipher();
    ~IDEACipher();

    // A copy would share Buf and release it twice.
    IDEACipher(const IDEACipher&) = delete;
    IDEACipher& operator=(const IDEACipher&) = delete;

    // Replaces the array by one of n bytes with undefined contents: the one
    // in hand where it has n bytes already, else a new one. If the
    // allocation throws, the container is left empty.
    void Allocate(std::uint32_t n);

    std::uint32_t Length() const { return Len; }
    // Byte i, or 0 past the end.
    std::uint8_t operator[](std::uint32_t i) const { return i < Len ? Buf[i] : 0; }
};
