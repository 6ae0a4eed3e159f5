#pragma once

#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

// The hex text the window must show for plaintext under key, worked out here
// block by block with the block transform and printf, apart from the code
// under test.
inline QString ExpectedHex(const QByteArray& plaintext, const IDEAKey& key) {
    QString hex;
    for (qsizetype i = 0; i < plaintext.size(); i += 8) {
        std::uint8_t block[8] = {};
        std::memcpy(block, plaintext.constData() + i,
                    static_cast<std::size_t>(std::min<qsizetype>(8, plaintext.size() - i)));
        IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys());
        for (std::uint8_t b : block)
            hex += QString::asprintf("0x%02X ", b);
    }
    return hex;
}
