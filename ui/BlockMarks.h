#pragma once

#include "text/BlockMap.h"
#include "text/MarkColours.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

class Memo;
class QHelpEvent;
class QTextCharFormat;

// Shows the blocks of the last pass in the three memos, as decorations that
// leave text, layout, copies and undo alone: each set of equal blocks has a
// tint of its own, every other block is shaded so that two blocks side by
// side can be told apart, blocks that changed since the pass before are
// underlined, a thin line divides each block from the one before, and the
// block(s) under the cursor of the focused memo are lit
// in all three; a screen reader reads the block under each memo's cursor
// and the pass in words. Only what is in view is decorated, so a long text costs no
// more than a short one.
class BlockMarks : public QObject {
    Q_OBJECT

public:
    // plain is the memo that was enciphered, cipher holds the ciphertext's
    // hex groups, deciphered the text deciphered again.
    void Attach(Memo* plain, Memo* cipher, Memo* deciphered);

    // The colours of the scheme in force, and the face of each memo.
    void SetScheme(const MarkColours& colours, const QColor& plainFace, const QColor& hexFace,
                   const QColor& decipheredFace);
    const MarkColours& Colours() const { return colours; }

    // Removes every mark, at the start of a pass.
    void Clear();
    // A new key is in force: the hex and the deciphered text came from the
    // key before. They lose their marks and are greyed until the next pass.
    void KeyChanged();
    // Whether the hex is of a key no longer in force, which the key search
    // must not take as its known pair.
    bool ShowsAnEarlierKey() const { return earlierKey; }
    // Marks the pass whose texts the memos now hold, the hex and the
    // deciphered text set through SetMemoText: cipher is its ciphertext, of a
    // plaintext of plaintextBytes bytes.
    void Show(const QByteArray& cipher, qsizetype plaintextBytes);

    // What the tooltip says on the character at position of memo; empty
    // where nothing of the last pass is there.
    QString ToolTipAt(const QWidget* memo, qsizetype position) const;

    // What a block shows.
    struct Look {
        QColor Tint;           // of its set of equal blocks; invalid for a block without equal
        bool Changed = false;  // since the pass before
        bool Lit = false;      // under the focused memo's cursor
        bool Shaded = false;   // every other block
        bool Boundary = false; // it follows another block
    };
    // The format of a block of that look in a memo of that face, bold where
    // the memo's glyphs keep their places; empty where it shows nothing.
    // The memos' marks and the help's legend are drawn from it.
    static QTextCharFormat FormatOf(const MarkColours& colours, const QColor& face,
                                    const Look& look, bool bold);
    // The format of a whole memo of that face whose text came from the key
    // before.
    static QTextCharFormat GreyedFormat(const MarkColours& colours, const QColor& face);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The memos by what they show.
    enum { Plain, Cipher, Deciphered, MemoCount };

    bool Current(int memo) const;
    // The format of block's decoration; false where it has none. bold for a
    // memo whose glyphs it moves not.
    bool FormatOf(int memo, qsizetype block, bool bold, QTextCharFormat& format) const;
    int MemoOf(const QObject* object) const;
    Span BlocksOf(int memo, Span characters) const;
    Span CharactersOf(int memo, Span blocks) const;
    bool UpdateLink();
    // The cursor, the selection or the focus has moved: the link follows.
    void Moved();
    void ShowToolTip(int memo, const QHelpEvent* help);
    // The character the cursor of memo stands on, -1 in an empty memo.
    qsizetype CharacterAtCursor(int memo) const;
    void ShowToolTipAtCursor(int memo);
    void Refresh(int memo);
    void RefreshAll();
    // What a screen reader reads as each memo's description: the block under
    // its cursor in the tooltip's words, then the summary of the pass.
    void DescribeAll();
    void Stale(int memo);

    std::array<Memo*, MemoCount> memos{};
    MarkColours colours{Qt::white, Qt::black};
    std::array<QColor, MemoCount> faces{};
    bool earlierKey = false; // the hex and the deciphered text are of the key before
    // The bytes of each memo's characters, while its text is the last pass's.
    std::array<std::optional<TextByteMap>, MemoCount> maps;
    // The plaintext's map, from the last pass since which it was not edited.
    std::optional<TextByteMap> plainMap;
    bool plainKept = false;
    std::array<bool, MemoCount> decorated{};
    std::optional<PassBlocks> blocks;
    std::vector<std::uint8_t> tints;   // of each set of blocks
    std::optional<QByteArray> earlier; // the ciphertext of the pass before
    Span linked;                       // blocks under the focused memo's cursor
};
