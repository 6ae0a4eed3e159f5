#pragma once

#include "HexGroup.h"
#include "cipher/IDEACipher.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>

class IDEAEngine;

// The longest plaintext in bytes that the window enciphers, a line break
// counting two: 64 MiB.
constexpr qsizetype MaxPlaintextBytes = qsizetype{64} << 20;

// A plaintext or a paste longer than the window takes.
class XTextTooLong : public std::exception {
public:
    explicit XTextTooLong(qsizetype limit) : limit(limit) {}
    const char* what() const noexcept override { return "text longer than the window takes"; }
    // The most bytes the window takes.
    qsizetype Limit() const { return limit; }

private:
    qsizetype limit;
};

// The characters of one byte's group in the hex text (HexGroupLayout).
constexpr qsizetype HexGroupChars = 5;
static_assert(HexGroupChars == sizeof HexGroupLayout);

// Bytes as one group each, no line breaks.
QString HexText(const std::uint8_t* bytes, std::uint32_t count);

// The deciphered bytes up to the first zero byte, or all of them, read as
// Windows-1252; line breaks stay CR LF.
QString DecipheredText(const char* bytes, std::uint32_t count);

// One press of "IDEA starten", in the order the window shows it: the
// constructor enciphers the plaintext, whose bytes the hex memo can then show
// before Deciphered() deciphers the ciphertext again.
class Pass {
public:
    Pass(IDEAEngine& engine, const QByteArray& plaintext);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // The ciphertext's bytes, for marking its blocks.
    QByteArray CipherBytes() const;
    QString Deciphered() const;

private:
    IDEAEngine& engine;
    IDEACipher cipher;
};
