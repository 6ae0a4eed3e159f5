#pragma once

#include <exception>

// Thrown by IDEAEngine::Encrypt for a plaintext whose zero-filled length
// would not fit the 32-bit length of an IDEACipher.
class XPlaintextTooLong : public std::exception {
public:
    // "Klartext zu lang (höchstens 4294967288 Bytes)!" in Windows-1252.
    const char* what() const noexcept override;
};
