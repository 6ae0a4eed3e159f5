#pragma once

#include "Pass.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How the three memos of a pass line up, without any widget: the characters
// of a memo and the plaintext bytes they stand for, the 8-byte blocks of the
// ciphertext, which blocks are equal and which changed since the pass before.

constexpr qsizetype BlockBytes = 8;
// A block's groups in the hex text.
constexpr qsizetype BlockGroupChars = BlockBytes * HexGroupChars;

// A half-open range [First, End) of character positions, bytes or blocks.
struct Span {
    qsizetype First = 0;
    qsizetype End = 0;
    bool Empty() const { return End <= First; }
    bool operator==(const Span&) const = default;
};

// The bytes of a memo's characters. In a text a character is one byte of
// Windows-1252; a line break is two, CR LF, and may have a block boundary
// between them. In the hex a byte is its group of HexGroupChars characters.
class TextByteMap {
public:
    // The map of a memo's raw text (QTextDocument::toRawText()), or none when
    // the text holds something that is not one byte per character (a
    // surrogate pair, U+0000), which a memo filled by the program never does.
    static std::optional<TextByteMap> FromMemoText(const QString& rawText);
    // The map of the hex text of bytes bytes.
    static TextByteMap OfHexGroups(qsizetype bytes);

    qsizetype Characters() const { return characters; }
    qsizetype Bytes() const { return characters / perByte + static_cast<qsizetype>(breaks.size()); }

    // The bytes of the character at position: one, or two for a line break.
    Span BytesOf(qsizetype position) const;
    // The characters whose bytes lie in bytes, a line break counting when one
    // of its two bytes does.
    Span CharactersOf(Span bytes) const;

private:
    qsizetype characters = 0;
    qsizetype perByte = 1;            // characters, but for line breaks
    std::vector<qsizetype> breaks;    // positions of the line breaks, ascending
    std::vector<qsizetype> lineFeeds; // the byte of each line break's LF, ascending
};

// The pieces of size positions each that range touches, the first and the
// last perhaps only in part: blocks of bytes, or of hex characters.
inline Span PiecesTouched(Span range, qsizetype size) {
    if (range.Empty())
        return {};
    return {range.First / size, (range.End - 1) / size + 1};
}

// The blocks of bytes, the last one partly filled.
inline Span BlocksOfBytes(Span bytes) {
    return PiecesTouched(bytes, BlockBytes);
}

// What a cursor or selection [anchor, position) in a text of length
// characters touches: the selected characters, or without a selection the
// one behind the cursor (before it at the very end). Empty in an empty text.
Span TouchedCharacters(qsizetype anchor, qsizetype position, qsizetype length);

// A number as German texts write it: 1.234.567.
QString GermanNumber(qint64 n);
// A list as German texts write it: "a", "a und b", "a, b und c".
QString GermanList(QStringList items);

// Where a block lies, in the words and numbers both windows use, counting
// blocks and bytes from 1: "Block 3 von 5 · Bytes 17–24". A last block
// partly filled says how many of its bytes are content (the text, or a
// picture's data) and how many zero fill.
QString BlockPlace(qsizetype block, qsizetype blocks, qsizetype contentBytes,
                   QStringView content = u"Text");

// The blocks of a ciphertext: which occur more than once and which differ
// from the ciphertext of the pass before. The bytes are read, not kept.
class PassBlocks {
public:
    PassBlocks() = default;
    // cipher is the ciphertext of plaintextBytes bytes; earlier that of the
    // pass before, none for the first pass.
    PassBlocks(QByteArrayView cipher, qsizetype plaintextBytes,
               std::optional<QByteArrayView> earlier);

    qsizetype Blocks() const { return blocks; }
    qsizetype PlaintextBytes() const { return plaintextBytes; }
    qsizetype EqualSets() const { return static_cast<qsizetype>(setStart.size()) - 1; }
    // The blocks that have an equal, all sets together.
    qsizetype RepeatedBlocks() const { return static_cast<qsizetype>(members.size()); }
    qsizetype ChangedBlocks() const { return changedCount; }

    // The set of equal blocks block belongs to, 0.. in the order of their
    // first blocks; -1 when no other block is equal to it.
    int SetOf(qsizetype block) const {
        return setOf.empty() ? -1 : setOf[static_cast<std::size_t>(block)];
    }
    // The blocks of a set, ascending.
    const std::uint32_t* SetBegin(int set) const;
    const std::uint32_t* SetEnd(int set) const;
    qsizetype SetSize(int set) const { return SetEnd(set) - SetBegin(set); }
    // The set of every block, as SetOf gives it; empty where no block has an
    // equal. For a look at many blocks at once.
    std::span<const int> Sets() const { return setOf; }
    bool Changed(qsizetype block) const {
        return !changed.empty() && changed[static_cast<std::size_t>(block)] != 0;
    }

    // A block in German words: its place, its bytes, its equals, and whether
    // it changed. With cipherBytes its place counts the bytes of the
    // ciphertext, which fill the last block, and says what they came from.
    QString Describe(qsizetype block, bool cipherBytes = false) const;
    // The whole ciphertext for a screen reader.
    QString Summary() const;

private:
    qsizetype blocks = 0;
    qsizetype plaintextBytes = 0;
    // Empty where no block has an equal, as in most ciphertexts of a mode
    // that chains or counts; else one entry a block.
    std::vector<int> setOf;
    std::vector<std::uint32_t> members; // the blocks of set 0, then of set 1, ...
    std::vector<qsizetype> setStart{0}; // where each set begins in members
    std::vector<std::uint8_t> changed;  // empty for the first pass
    qsizetype changedCount = 0;
};

// A tint for each set of equal blocks of pass, numbered 0 to tints - 1: the
// first tints sets each their own, in their order; every later one the first
// tint from its number on that no earlier set has beside one of its blocks,
// or, where every tint is beside it, the one fewest of its neighbours have.
// So the sets of two neighbouring blocks share a tint only where all are taken.
std::vector<std::uint8_t> SetTints(const PassBlocks& pass, int tints);
