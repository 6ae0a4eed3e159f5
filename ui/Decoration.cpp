/*
 * Cuts a range of characters into runs of one format and paints them, a row at a time. PaintRow
 * draws the runs first and the boundary lines last, because a line lies in the pixel column before
 * its block and a background drawn later could cover it. The binary searches need decorations
 * sorted and free of overlap.
 */
#include "Decoration.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// Range {0, 10} with one decoration {2, 5} and an empty over gives {0, 2} plain, {2, 5} in its
// format and {5, 10} plain. range.First must not exceed range.End, as std::clamp needs ordered
// bounds.
QList<Decoration> Runs(const QList<Decoration>& decorations, Span range, Span over,
                       const QTextCharFormat& overlay) {
    QList<Decoration> runs;
    const auto add = [&runs](qsizetype first, qsizetype end, const QTextCharFormat& format) {
        if (first >= end)
            return;
        // Extending the last run is right only because the pieces arrive in order and without
        // gaps.
        if (!runs.isEmpty() && runs.last().Format == format)
            runs.last().Characters.End = end;
        else
            runs.append({{first, end}, format});
    };
    // A piece of one format, the overlay's part of it merged.
    const auto addPiece = [&](qsizetype first, qsizetype end, const QTextCharFormat& format) {
        // Piece {4, 10} with over {6, 8} splits at 6 and 8. With over {0, 2} both ends clamp to 4,
        // so the merged part is empty and the piece stays whole.
        const qsizetype from = std::clamp(over.First, first, end);
        const qsizetype to = over.Empty() ? from : std::clamp(over.End, from, end);
        add(first, from, format);
        QTextCharFormat merged = format;
        merged.merge(overlay);
        add(from, to, merged);
        add(to, end, format);
    };
    qsizetype at = range.First;
    // Finds the first decoration that ends after range.First; one ending exactly there is left
    // out.
    auto d = std::lower_bound(
        decorations.cbegin(), decorations.cend(), range.First,
        [](const Decoration& decoration, qsizetype p) { return decoration.Characters.End <= p; });
    for (; d != decorations.cend() && d->Characters.First < range.End; ++d) {
        const qsizetype first = std::max(d->Characters.First, at);
        const qsizetype end = std::min(d->Characters.End, range.End);
        if (first >= end)
            continue;
        addPiece(at, first, {});
        addPiece(first, end, d->Format);
        at = end;
    }
    addPiece(at, range.End, {});
    return runs;
}

void SetBoundary(QTextCharFormat& format, const QColor& colour) {
    format.setProperty(BoundaryProperty, colour);
}

QColor BoundaryOf(const QTextCharFormat& format) {
    return format.hasProperty(BoundaryProperty) ? format.colorProperty(BoundaryProperty) : QColor();
}

QTextCharFormat WithoutBoundary(QTextCharFormat format) {
    format.clearProperty(BoundaryProperty);
    return format;
}

void PaintBoundary(QPainter& painter, qreal x, qreal top, qreal height, const QColor& colour) {
    // At x 20.6 the line fills column 19, just before column 20, where PaintRun starts the
    // background of a cell at that x.
    painter.fillRect(QRectF(std::floor(x) - 1, std::floor(top), 1, std::ceil(height)), colour);
}

void PaintRun(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
              const QTextCharFormat& format) {
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        painter.fillRect(
            QRectF(std::floor(cell.x()), std::floor(cell.y()), cell.width(), cell.height()),
            format.background());
    QTextCharFormat rest = format;
    // The background is already painted over the full cell; left in, the layout would paint its
    // own as well.
    rest.clearBackground();
    QTextLayout layout(text, font);
    QTextOption option;
    // Only one line is created, so the text must not wrap.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats({{0, static_cast<int>(text.size()), rest}});
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    layout.draw(&painter, cell.topLeft());
}

void PaintRow(QPainter& painter, QPointF origin, qreal advance, qreal height, const QString& text,
              Span row, const QList<Decoration>& decorations, Span over,
              const QTextCharFormat& overlay, const QFont& font) {
    const auto xOf = [&](qsizetype position) {
        return origin.x() + static_cast<qreal>(position - row.First) * advance;
    };
    const QPen pen = painter.pen();
    for (const Decoration& run : Runs(decorations, row, over, overlay)) {
        // Each run starts from the caller's pen, whatever the run before left set.
        painter.setPen(pen);
        const qreal x = xOf(run.Characters.First);
        PaintRun(
            painter, QRectF(x, origin.y(), xOf(run.Characters.End) - x, height),
            text.mid(run.Characters.First - row.First, run.Characters.End - run.Characters.First),
            font, WithoutBoundary(run.Format));
    }
    // Goes by decorations, not runs, since neighbours of equal format share a run and would lose
    // the line between them. The <= skips one that begins exactly at row.First: in row {16, 32},
    // only starts from 17 to 31 get a line.
    const auto first = std::lower_bound(
        decorations.cbegin(), decorations.cend(), row.First,
        [](const Decoration& decoration, qsizetype p) { return decoration.Characters.First <= p; });
    for (auto d = first; d != decorations.cend() && d->Characters.First < row.End; ++d)
        if (const QColor line = BoundaryOf(d->Format); line.isValid())
            PaintBoundary(painter, xOf(d->Characters.First), origin.y(), height, line);
}
