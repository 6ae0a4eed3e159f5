#pragma once

#include "text/BlockMap.h"

#include <QList>
#include <QTextCharFormat>

class QColor;
class QFont;
class QPainter;
class QPointF;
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

// A format may set a boundary colour: then a line of one pixel in that colour
// is drawn along the left edge of the decoration's first character, where a
// block begins, unless a line of text begins there. A property of the memos'
// own, which Qt's text layout does not draw.
constexpr int BoundaryProperty = QTextFormat::UserProperty + 1;
void SetBoundary(QTextCharFormat& format, const QColor& colour);
// The format's boundary colour; an invalid colour for none.
QColor BoundaryOf(const QTextCharFormat& format);
// The format without its boundary.
QTextCharFormat WithoutBoundary(QTextCharFormat format);
// The boundary line at x, from top down height: the column of pixels just
// left of x.
void PaintBoundary(QPainter& painter, qreal x, qreal top, qreal height, const QColor& colour);

// Draws text in one run of format in cell, as a text memo draws a selection:
// the face over the cell moved to whole pixels, then the text laid out by Qt
// with every other property of format, from the cell's top left, in the
// painter's pen where format has no colour of its own.
void PaintRun(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
              const QTextCharFormat& format);

// Draws a row of fixed-pitch text as the hex memo draws its rows: text, the
// characters of row, from origin, each advance wide and height high, in the
// runs of decorations with overlay merged over the characters of over, then
// the boundaries of the decorations that begin within the row.
void PaintRow(QPainter& painter, QPointF origin, qreal advance, qreal height, const QString& text,
              Span row, const QList<Decoration>& decorations, Span over,
              const QTextCharFormat& overlay, const QFont& font);
