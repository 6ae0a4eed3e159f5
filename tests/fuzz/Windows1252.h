#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <array>

// Qt's own converter, byte by byte: the character of every Windows-1252 byte.
inline const std::array<char16_t, 256>& Windows1252Chars() {
    static const std::array<char16_t, 256> chars = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b) {
            QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
            const char byte = static_cast<char>(b);
            const QString c = decoder.decode(QByteArrayView(&byte, 1));
            table[static_cast<std::size_t>(b)] = c.size() == 1 ? c[0].unicode() : u'\uFFFD';
        }
        return table;
    }();
    return chars;
}

// count bytes read as Windows-1252, one character per byte.
inline QString ReferenceText(const char* bytes, std::size_t count) {
    QString text;
    for (std::size_t i = 0; i < count; ++i)
        text.append(QChar(Windows1252Chars()[static_cast<unsigned char>(bytes[i])]));
    return text;
}
