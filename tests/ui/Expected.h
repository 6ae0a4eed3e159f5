/*
 * Wraps ExpectedHexBytes for Qt tests, taking a QByteArray and returning the hex as QString.
 */
#pragma once

#include "tests/ExpectedHex.h"

#include <QByteArray>
#include <QString>

inline QString ExpectedHex(const QByteArray& plaintext, const IDEAKey& key) {
    return QString::fromLatin1(
        ExpectedHexBytes(plaintext.constData(), static_cast<std::size_t>(plaintext.size()), key));
}
