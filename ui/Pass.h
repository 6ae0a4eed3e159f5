#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class IDEACipher;
class IDEAEngine;

// The ciphertext as "0x", two upper-case hex digits and a blank per byte:
// 5 characters per byte, no line breaks.
QString CipherHexText(const IDEACipher& cipher);

// The deciphered bytes up to the first zero byte, or all of them, read as
// Windows-1252; line breaks stay CR LF.
QString DecipheredText(const char* bytes, std::uint32_t count);

// What one press of "IDEA starten" shows.
struct PassTexts {
    QString CipherHex;
    QString Deciphered;
    QByteArray Cipher; // the ciphertext's bytes, for marking its blocks
};

// Enciphers plaintext with engine, then deciphers the ciphertext again.
PassTexts RunPass(IDEAEngine& engine, const QByteArray& plaintext);
