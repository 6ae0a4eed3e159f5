/*
 * Divides the hex text into rows of equal length by arithmetic alone, holding neither the text nor
 * a list of rows. The constructor derives the groups per row and the line height from font and
 * viewport; everything else is computed from these on each call. RowOf() and RowStart() turn
 * positions into rows and back, and hit testing, cell rectangles and cursor moves build on them.
 * Positions run from 0 to Length(), the end included.
 */
#include "HexLayout.h"

#include <algorithm>
#include <cmath>

HexLayout::HexLayout(const Font& font, QSize viewport, qsizetype bytes, qsizetype top)
    : font(font), viewport(viewport), bytes(bytes), top(top),
      lineHeight(std::ceil(font.Ascent + font.Descent) + std::max(0.0, font.Leading)) {
    // Words are the groups without their blank: another one fits while the
    // row up to its end stays within the width; the blank may hang over.
    // Counted in Qt's 1/64 pixels, as its layout counts them.
    const qint64 advance = std::max<qint64>(1, std::llround(font.Advance * 64));
    const qint64 width = std::llround((viewport.width() - 2 * Margin) * 64);
    const qint64 word = (HexGroupChars - 1) * advance;
    // At least 1, so that later divisions by perRow hold. With an advance of 8 pixels, a viewport
    // 600 wide leaves 592 for text: 15 groups fit, which the rounding below makes 8.
    perRow = width < word ? 1 : 1 + (width - word) / (HexGroupChars * advance);
    // Where a whole block fits, a row holds whole blocks, so that a row
    // starts where a block does.
    if (perRow >= BlockBytes)
        perRow = perRow / BlockBytes * BlockBytes;
}

qsizetype HexLayout::RowCount() const {
    return bytes == 0 ? 1 : (bytes + perRow - 1) / perRow;
}

qsizetype HexLayout::RowOf(qsizetype position) const {
    // The end of the text belongs to the last row. With 16 bytes in rows of 8, position 80 divides
    // to row 2 and is brought back to row 1.
    return std::min(position / (perRow * HexGroupChars), RowCount() - 1);
}

qsizetype HexLayout::RowStart(qsizetype row) const {
    // The limit makes RowEnd() of a partly filled last row the end of the text.
    return std::min(row * perRow * HexGroupChars, Length());
}

qreal HexLayout::RowTop(qsizetype row) const {
    // Scrolled, the row above ends at its text's own height, short of the
    // rounded line height; at the top the margin is above the first row.
    const qreal shown =
        top == 0 ? Margin : lineHeight - (font.Ascent + font.Descent + std::max(0.0, font.Leading));
    return static_cast<qreal>(row - top) * lineHeight + shown;
}

qreal HexLayout::ColumnX(qsizetype column) const {
    return Margin + static_cast<qreal>(column) * font.Advance;
}

Span HexLayout::VisibleCharacters() const {
    if (bytes == 0)
        return {};
    const qsizetype last = std::min(
        RowCount() - 1, top + static_cast<qsizetype>(std::ceil(viewport.height() / lineHeight)));
    return {RowStart(top), RowEnd(last)};
}

qsizetype HexLayout::CharacterAt(QPointF point) const {
    const qreal first = RowTop(top);
    // Tested before the casts below, which cut toward zero and would count a point just outside as
    // the first row or column.
    if (point.y() < first || point.x() < Margin)
        return -1;
    const qsizetype row = top + static_cast<qsizetype>((point.y() - first) / lineHeight);
    if (row >= RowCount())
        return -1;
    const auto column = static_cast<qsizetype>((point.x() - Margin) / font.Advance);
    const qsizetype at = RowStart(row) + column;
    return column < RowEnd(row) - RowStart(row) && at < Length() ? at : -1;
}

QRectF HexLayout::CharacterRect(qsizetype position) const {
    const qsizetype row = RowOf(position);
    return {ColumnX(position - RowStart(row)), RowTop(row), font.Advance, lineHeight};
}

qsizetype HexLayout::PositionAt(QPointF point) const {
    // Rounded down, so that a point just above the first row in view gives the row before it.
    const qsizetype row =
        top + static_cast<qsizetype>(std::floor((point.y() - RowTop(top)) / lineHeight));
    if (row < 0)
        return 0;
    if (row >= RowCount())
        return Length();
    const qsizetype start = RowStart(row);
    const qsizetype length = RowEnd(row) - start;
    const qsizetype column =
        std::clamp<qsizetype>(std::llround((point.x() - Margin) / font.Advance), 0, length);
    // The end of a row that wraps is the start of the next.
    if (column == length && row < RowCount() - 1)
        return start + length - 1;
    return start + column;
}

HexLayout::Scroll HexLayout::ScrollRange() const {
    const qsizetype rows = RowCount();
    const qreal visible = viewport.height() - Margin - 1;
    qsizetype fromBottom = rows;
    qreal height = std::floor(rows * lineHeight + 2 * Margin);
    // Takes rows away until the rest fits. Ten rows of 15 pixels in a viewport 100 high: 158
    // shrinks to 83, within the 95 visible, after five rows, so maximum and page are both 5.
    for (qsizetype removed = 0; removed < rows && height > visible; ++removed) {
        height -= lineHeight;
        --fromBottom;
    }
    // A viewport too low for one row still pages by one.
    fromBottom = std::max<qsizetype>(fromBottom, 1);
    return {std::max<qsizetype>(0, rows - fromBottom), fromBottom};
}

qsizetype HexLayout::TopShowing(qsizetype position, qsizetype page) const {
    const qsizetype row = RowOf(position);
    if (row < top)
        return row;
    if (row >= top + page)
        return row - page + 1;
    return top;
}

qsizetype HexLayout::LastOnRow(qsizetype row) const {
    return row >= RowCount() - 1 ? Length() : RowEnd(row) - 1;
}

qsizetype HexLayout::OnRow(qsizetype row, qsizetype column) const {
    if (row < 0)
        return 0;
    if (row >= RowCount())
        return Length();
    return std::min(RowStart(row) + column, LastOnRow(row));
}

qsizetype HexLayout::Target(Move move, bool select, qsizetype position, Span selected,
                            qsizetype page) const {
    const qsizetype row = RowOf(position);
    const qsizetype column = position - RowStart(row);
    // Without Shift, a selection collapses to its side.
    const bool collapse = !select && !selected.Empty();
    switch (move) {
    case Move::NextCharacter:
        return collapse ? selected.End : position + 1;
    case Move::PreviousCharacter:
        return collapse ? selected.First : position - 1;
    case Move::NextWord:
        return std::min(Length(), (position / HexGroupChars + 1) * HexGroupChars);
    case Move::PreviousWord:
        // One back first, so that the start of a group leads to the group before: from 10 to 5,
        // but from 7 also to 5.
        return std::max<qsizetype>(0, position - 1) / HexGroupChars * HexGroupChars;
    case Move::NextRow:
        return OnRow(row + 1, column);
    case Move::PreviousRow:
        return OnRow(row - 1, column);
    case Move::StartOfRow:
        return RowStart(row);
    case Move::EndOfRow:
        return LastOnRow(row);
    case Move::StartOfText:
        return 0;
    case Move::EndOfText:
        return Length();
    case Move::NextPage:
        // Limited to the last row here, so the column is kept, whereas NextRow from the last row
        // goes to the end of the text.
        return OnRow(std::min(row + page, RowCount() - 1), column);
    case Move::PreviousPage:
        return OnRow(std::max<qsizetype>(row - page, 0), column);
    }
    return position;
}
