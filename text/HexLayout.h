#pragma once

#include "BlockMap.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

// Where the hex memo's characters lie, without any widget: the groups of the
// bytes in rows, as a read-only QPlainTextEdit holding the same text wraps
// them, but a row of whole blocks where one fits, the cell of each character, the cursor's moves
// over them and the range of the vertical scroll bar, which counts rows. Positions count the
// characters of the hex text, HexGroupChars a byte; coordinates are those of
// the memo's viewport, whose first row in view is top.
class HexLayout {
public:
    // The font, in pixels, as QFontMetricsF measures it.
    struct Font {
        qreal Advance = 1; // of one character: the font is fixed-pitch
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
    };
    // The space between the frame and the text, as a QPlainTextEdit has it.
    static constexpr int Margin = 4;

    HexLayout(const Font& font, QSize viewport, qsizetype bytes, qsizetype top);

    qsizetype Length() const { return bytes * HexGroupChars; }
    qsizetype GroupsPerRow() const { return perRow; }
    qsizetype RowCount() const;
    qsizetype RowOf(qsizetype position) const;
    qsizetype RowStart(qsizetype row) const;
    // Past the blank after the row's last group: the next row's start.
    qsizetype RowEnd(qsizetype row) const { return RowStart(row + 1); }
    // A row of text is its font's ascent and descent rounded up, and the
    // leading.
    qreal LineHeight() const { return lineHeight; }
    qreal RowTop(qsizetype row) const;
    qreal ColumnX(qsizetype column) const;

    // The characters of the rows in view, the last perhaps only in part.
    Span VisibleCharacters() const;
    // The character whose cell holds point, -1 for none.
    qsizetype CharacterAt(QPointF point) const;
    QRectF CharacterRect(qsizetype position) const;
    // The cursor position nearest to point, between characters.
    qsizetype PositionAt(QPointF point) const;

    // The vertical scroll bar's largest value and its page, in rows: as a
    // QPlainTextEdit counts them, the rows that fit above the bottom margin
    // at the end of the text.
    struct Scroll {
        qsizetype Maximum = 0;
        qsizetype PageStep = 1;
    };
    Scroll ScrollRange() const;
    // The first row in view once position is shown, with page rows in view.
    qsizetype TopShowing(qsizetype position, qsizetype page) const;

    // The cursor's moves by the keys, as a read-only text memo makes them.
    enum class Move {
        NextCharacter,
        PreviousCharacter,
        NextWord, // a word is a group without its blank
        PreviousWord,
        NextRow,
        PreviousRow,
        StartOfRow,
        EndOfRow,
        StartOfText,
        EndOfText,
        NextPage,
        PreviousPage,
    };
    // Where move takes the cursor from position with selected selected,
    // page rows in view; select when it takes the selection further.
    qsizetype Target(Move move, bool select, qsizetype position, Span selected,
                     qsizetype page) const;

private:
    // Where the cursor goes on row, column characters in, or at its end.
    qsizetype OnRow(qsizetype row, qsizetype column) const;
    // The last position on row: before the blank where it wraps.
    qsizetype LastOnRow(qsizetype row) const;

    Font font;
    QSize viewport;
    qsizetype bytes;
    qsizetype top;
    qsizetype perRow;
    qreal lineHeight;
};
