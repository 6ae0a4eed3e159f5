#include "Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr const char* CodePageName = "windows-1252";

// Windows-1252 agrees with Latin-1 except in the bytes 0x80 to 0x9F. Their
// characters are taken once from Qt's own converter, so the program has no
// table of the code page of its own.
struct HighBytes {
    std::array<char16_t, 32> Chars{}; // the character of byte 0x80 + i

    HighBytes() {
        QStringDecoder decoder(CodePageName);
        if (!decoder.isValid())
            throw std::runtime_error("Qt kennt die Codepage windows-1252 nicht.");
        char bytes[32];
        for (int i = 0; i < 32; ++i)
            bytes[i] = static_cast<char>(0x80 + i);
        const QString chars = decoder.decode(QByteArrayView(bytes, 32));
        if (chars.size() != 32)
            throw std::runtime_error("Qt kennt die Codepage windows-1252 nicht.");
        for (int i = 0; i < 32; ++i)
            Chars[static_cast<std::size_t>(i)] = chars[i].unicode();
    }

    bool Holds(char32_t c) const { return std::find(Chars.begin(), Chars.end(), c) != Chars.end(); }
};

const HighBytes& High() {
    static const HighBytes high;
    return high;
}

// True when one of the eight bytes in word lies in 0x80..0x9F: bit 7 set,
// bits 6 and 5 clear. Shifting left by one and two brings bits 6 and 5 of a
// byte to its bit 7; what crosses into the next byte never reaches its bit 7.
bool HasHighByte(std::uint64_t word) {
    return (word & ~(word << 1) & ~(word << 2) & 0x8080808080808080u) != 0;
}

} // namespace

bool IsWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return High().Holds(c);
}

MemoFit FitOf(char32_t c) {
    if (c == 0)
        return MemoFit::Removed;
    if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        return MemoFit::LineBreak;
    return IsWindows1252(c) ? MemoFit::Kept : MemoFit::Replaced;
}

qsizetype CharacterUnits(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

QString FitToWindows1252(const QString& text) {
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    const QChar* p = begin;
    const auto unchanged = [](const QChar* c) {
        const MemoFit fit = FitOf(c->unicode());
        return fit == MemoFit::Kept || fit == MemoFit::LineBreak;
    };
    // Most text fits as it is: find the first character that does not.
    while (p != end && unchanged(p))
        ++p;
    if (p == end)
        return text;

    QString fitted;
    fitted.reserve(text.size());
    fitted.append(begin, p - begin);
    for (; p != end; ++p) {
        switch (FitOf(p->unicode())) {
        case MemoFit::Kept:
        case MemoFit::LineBreak:
            fitted.append(*p);
            break;
        case MemoFit::Removed:
            break;
        case MemoFit::Replaced:
            fitted.append(u'?');
            p += CharacterUnits(text, p - begin) - 1;
            break;
        }
    }
    return fitted;
}

qsizetype MemoTextBytes(const QString& text) {
    return text.size() + text.count(u'\n') + text.count(QChar::ParagraphSeparator) +
           text.count(QChar::LineSeparator);
}

QByteArray MemoBytes(const QString& memoText) {
    // QTextDocument::toRawText() ends paragraphs with U+2029, and a soft line
    // break is U+2028; both are a line break of the memo.
    // Written in one pass: QString::replace() copies the whole rest of the
    // text for every 1024 line breaks, which at 16 MiB takes longer than the
    // cipher.
    const QString fitted = FitToWindows1252(memoText);
    QString text(MemoTextBytes(fitted), Qt::Uninitialized);
    QChar* out = text.data();
    for (const QChar c : fitted) {
        if (FitOf(c.unicode()) == MemoFit::LineBreak) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    QStringEncoder encoder(CodePageName);
    if (!encoder.isValid())
        throw std::runtime_error("Qt kennt die Codepage windows-1252 nicht.");
    return encoder.encode(text);
}

QString Windows1252Text(const char* bytes, std::size_t count) {
    const auto& high = High().Chars;
    // Latin-1 first, which Qt converts with SIMD, then only the bytes where
    // the code pages differ.
    QString text = QString::fromLatin1(bytes, static_cast<qsizetype>(count));
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if (!HasHighByte(word))
            continue;
        for (std::size_t j = i; j < i + 8; ++j)
            if ((in[j] & 0xE0) == 0x80)
                out[j] = high[in[j] - 0x80u];
    }
    for (; i < count; ++i)
        if ((in[i] & 0xE0) == 0x80)
            out[i] = high[in[i] - 0x80u];
    return text;
}

QString MemoText(QString text) {
    // In place and in one pass, for the reason MemoBytes() gives.
    const qsizetype length = text.size();
    QChar* chars = text.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (chars[i] == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
            continue;
        chars[kept++] = chars[i];
    }
    text.truncate(kept);
    return text;
}
