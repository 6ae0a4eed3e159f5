#pragma once

#include <exception>

// Thrown by IDEAEngine::Encrypt and Decrypt when the engine has no key.
class XNoIDEAKey : public std::exception {
public:
    // "Kein IDEA-Schlüssel gesetzt!" in Windows-1252.
    const char* what() const noexcept override;
};
