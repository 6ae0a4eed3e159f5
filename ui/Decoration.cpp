#include "Decoration.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QList<Decoration> Runs(const QList<Decoration>& decorations, Span range, Span over,
                       const QTextCharFormat& overlay) {
    QList<Decoration> runs;
    const auto add = [&runs](qsizetype first, qsizetype end, const QTextCharFormat& format) {
        if (first >= end)
            return;
        if (!runs.isEmpty() && runs.last().Format == format)
            runs.last().Characters.End = end;
        else
            runs.append({{first, end}, format});
    };
    // A piece of one format, the overlay's part of it merged.
    const auto addPiece = [&](qsizetype first, qsizetype end, const QTextCharFormat& format) {
        const qsizetype from = std::clamp(over.First, first, end);
        const qsizetype to = over.Empty() ? from : std::clamp(over.End, from, end);
        add(first, from, format);
        QTextCharFormat merged = format;
        merged.merge(overlay);
        add(from, to, merged);
        add(to, end, format);
    };
    qsizetype at = range.First;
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

void PaintRun(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
              const QTextCharFormat& format) {
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        painter.fillRect(
            QRectF(std::floor(cell.x()), std::floor(cell.y()), cell.width(), cell.height()),
            format.background());
    QTextCharFormat rest = format;
    rest.clearBackground();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats({{0, static_cast<int>(text.size()), rest}});
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    layout.draw(&painter, cell.topLeft());
}
