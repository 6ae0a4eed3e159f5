/*
 * Wraps two reference helpers for Qt tests: a QByteArray goes in as pointer and size, so zero
 * bytes count, and the Latin-1 result comes back as a QString.
 */
#pragma once

#include "tests/ExpectedHex.h"

#include <QByteArray>
#include <QString>

// HexOf(), for the bytes of a QByteArray.
inline QString HexGroups(const QByteArray& bytes) {
    return QString::fromLatin1(HexOf(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
}

inline QString ExpectedHex(const QByteArray& plaintext, const IDEAKey& key) {
    return QString::fromLatin1(
        ExpectedHexBytes(plaintext.constData(), static_cast<std::size_t>(plaintext.size()), key));
}
