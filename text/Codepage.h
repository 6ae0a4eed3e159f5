#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The memos hold text as an 8-bit Windows edit control does: one Windows-1252
// byte per character, line breaks as CR LF. A QPlainTextEdit holds UTF-16
// with LF line breaks; these functions translate between the two.

// Whether the code page has a byte for c (a Unicode code point). U+0000 has a
// byte, but a memo never holds it.
bool IsWindows1252(char32_t c);

// What a memo makes of a character (a Unicode code point) that is typed or
// pasted into it. This is the one rule; everything that fits text to the
// memos follows it.
enum class MemoFit {
    Kept,      // a character of the code page
    LineBreak, // LF, U+2028 or U+2029: CR LF in the memo's bytes
    Removed,   // U+0000, which a memo never holds
    Replaced,  // outside the code page: one '?'
};
MemoFit FitOf(char32_t c);

// The UTF-16 code units of the character that begins at text[i]: two for a
// surrogate pair, one for anything else, a lone surrogate included.
qsizetype CharacterUnits(QStringView text, qsizetype i);

// text with every character that the code page lacks replaced by one '?' (a
// surrogate pair is one character) and every U+0000 removed; line breaks stay
// as they are. text unchanged, without a copy, when everything fits.
QString FitToWindows1252(const QString& text);

// The bytes a memo's text stands for: one a character, two a line break (LF,
// or the separators of QTextDocument::toRawText()).
qsizetype MemoTextBytes(const QString& text);

// A memo's text as the bytes the program enciphers: line breaks (LF, or the
// separators of QTextDocument::toRawText()) become CR LF, characters outside
// the code page '?'.
QByteArray MemoBytes(const QString& memoText);

// count bytes read as Windows-1252 characters, one character per byte.
QString Windows1252Text(const char* bytes, std::size_t count);

// Text in which line breaks are CR LF, prepared for a memo: CR LF becomes LF.
QString MemoText(QString text);
