#pragma once

#include "text/BlockMap.h"

#include <QList>
#include <QTextCharFormat>

class QFont;
class QPainter;
class QRectF;
class QString;

// A format laid over a range of a memo's characters, as the block marks draw
// them: it leaves the text, copies and undo alone.
struct Decoration {
    Span Characters;
    QTextCharFormat Format;
    bool operator==(const Decoration&) const = default;
};

// The characters of range in runs of one format each: the decorations', in
// order and none overlapping, with overlay merged over the characters of
// over; a run no decoration covers has an empty format. Adjacent runs differ.
QList<Decoration> Runs(const QList<Decoration>& decorations, Span range, Span over,
                       const QTextCharFormat& overlay);

// Draws text in one run of format in cell, as a text memo draws a selection:
// the face over the cell moved to whole pixels, then the text laid out by Qt
// with every other property of format, from the cell's top left, in the
// painter's pen where format has no colour of its own.
void PaintRun(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
              const QTextCharFormat& format);
