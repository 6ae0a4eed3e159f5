#pragma once

#include <exception>

// Thrown by IDEAEngine::Encrypt for a plaintext whose zero-filled length
// would not fit the 32-bit length of an IDEACipher.
class XPlaintextTooLong : public std::exception {
public:
    // What went wrong, for a log; the windows say it in their own words.
    const char* what() const noexcept override;
    // The longest plaintext that Encrypt takes.
    static constexpr unsigned long long MaxBytes = 4294967288ULL;
};
