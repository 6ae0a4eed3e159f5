// The Windows-1252 code page of the memos against Qt's own converter. The
// input is read twice: as UTF-16 code units (with lone surrogates, U+0000,
// the line and paragraph separators) and as Windows-1252 bytes.

#include "Check.h"
#include "Windows1252.h"
#include "text/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool InCodePage(char32_t c) {
    const auto& chars = Windows1252Chars();
    return c <= 0xFFFF && std::find(chars.begin(), chars.end(), c) != chars.end();
}

// Whether the memos count U+0000 and the line and paragraph separators as
// fitting is their own rule, not the converter's.
bool MemoRule(char16_t c) {
    return c == 0 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// CR LF to LF, left to right, each CR LF once.
QString ReferenceMemoText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(text[i]);
    }
    return out;
}

void CheckFit(const QString& text) {
    const QString fitted = FitToWindows1252(text);
    // Every character of text, a surrogate pair counted once, keeps its place
    // when it fits and is not U+0000, becomes one character that fits when it
    // does not fit, and U+0000 goes. A separator may also stay.
    qsizetype j = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0)
            continue;
        FUZZ_CHECK(j < fitted.size());
        const bool replaced = InCodePage(fitted[j].unicode()) && fitted[j].unicode() != 0;
        if (InCodePage(c.unicode()))
            FUZZ_CHECK(fitted[j] == c);
        else if (MemoRule(c.unicode()))
            FUZZ_CHECK(fitted[j] == c || replaced);
        else
            FUZZ_CHECK(replaced);
        ++j;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    FUZZ_CHECK(j == fitted.size());
    FUZZ_CHECK(FitToWindows1252(fitted) == fitted);

    // Qt's encoder takes the fitted text, separators aside, one byte per
    // character.
    QString plain = fitted;
    plain.remove(QChar::LineSeparator);
    plain.remove(QChar::ParagraphSeparator);
    QStringEncoder encoder("windows-1252", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(plain);
    FUZZ_CHECK(!encoder.hasError() && bytes.size() == plain.size());
}

void CheckMemoBytes(const QString& text) {
    // A line break of the memo, whichever of the three, is CR LF in the bytes.
    QString lines = text;
    lines.replace(QChar::LineSeparator, u'\n');
    lines.replace(QChar::ParagraphSeparator, u'\n');
    QString expected = FitToWindows1252(lines);
    expected.replace(u'\n', QStringLiteral("\r\n"));

    const QByteArray bytes = MemoBytes(text);
    FUZZ_CHECK(!bytes.contains('\0'));
    FUZZ_CHECK(ReferenceText(bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
               expected);
    // And back into a memo: the text with its line breaks as LF.
    FUZZ_CHECK(
        MemoText(Windows1252Text(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ==
        FitToWindows1252(lines));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);

    // Bytes to text: Qt's decoder and the code page's table agree.
    const QString text8 = Windows1252Text(bytes, size);
    FUZZ_CHECK(text8 == ReferenceText(bytes, size));
    QStringDecoder decoder("windows-1252", QStringConverter::Flag::Stateless);
    FUZZ_CHECK(text8 == decoder.decode(QByteArrayView(bytes, static_cast<qsizetype>(size))));
    FUZZ_CHECK(MemoText(text8) == ReferenceMemoText(text8));

    QString text16;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text16.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
    for (qsizetype i = 0; i < text16.size(); ++i) {
        const char16_t unit = text16[i].unicode();
        FUZZ_CHECK(MemoRule(unit) || IsWindows1252(unit) == InCodePage(unit));
        // Beyond the first plane nothing fits.
        const char32_t wide = 0x10000u + (unit | char32_t{data[0]} << 16) % 0x100000u;
        FUZZ_CHECK(!IsWindows1252(wide));
    }

    for (const QString& text : {text8, text16}) {
        CheckFit(text);
        CheckMemoBytes(text);
        FUZZ_CHECK(MemoText(text) == ReferenceMemoText(text));
    }
    return 0;
}
