/*
 * Lines are made on demand: asking for a paragraph's rectangle lays it out if it has no lines yet,
 * while an edit that stays in one paragraph lays that one out at once. Other edits go through the
 * base class. Both ways end in one line-breaking loop, which also updates the document's line
 * count and announces a changed size.
 */
#include "WrappingLayout.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

QRectF WrappingLayout::blockBoundingRect(const QTextBlock& block) const {
    if (block.isValid() && block.layout()->lineCount() == 0)
        const_cast<WrappingLayout*>(this)->LayOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void WrappingLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    // An edit within one paragraph: Qt's layout would lay it out at once
    // by its own lines; the rest it leaves to blockBoundingRect().
    if (first == last && doc->blockCount() == blockCount && first.isValid() && first.length() > 0) {
        // Taken before LayOut() replaces the lines: with an equal height only this paragraph is
        // repainted, otherwise those below it move too.
        const qreal before = blockBoundingRect(first).height();
        LayOut(first);
        if (blockBoundingRect(first).height() == before)
            emit updateBlock(first);
        else
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    blockCount = doc->blockCount();
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

void WrappingLayout::LayOut(const QTextBlock& block) {
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    const bool either = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    QTextOption words = option;
    words.setWrapMode(QTextOption::WordWrap);
    // The width QPlainTextEdit set, which only the frame's rectangle tells.
    const qreal textWidth = frameBoundingRect(doc->rootFrame()).width();
    // Without a width yet, lines are practically unbounded.
    qreal width = textWidth > 0 ? textWidth : qreal(INT_MAX);
    width -= 2 * margin;

    // Break opportunities, taken in order as the lines go on.
    const QString text = block.text();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype next = breaks.toNextBoundary(); // the first one not yet passed
    qsizetype lastBefore = -1;                // the last one passed

    layout->setTextOption(either ? anywhere : option);
    layout->beginLayout();
    qreal height = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const qsizetype start = line.textStart();
        const qsizetype end = start + line.textLength();
        // The finder only moves forward, even when a line is shortened: that line then ends at
        // lastBefore, where the next one starts.
        while (either && next >= 0 && next < end) {
            lastBefore = next;
            next = breaks.toNextBoundary();
        }
        // In "alpha beta gamma" with room for 8 characters, the first fill ends at 8, with
        // lastBefore 6 and next 11, so the line is refilled by words and ends at 6. A word longer
        // than the line leaves lastBefore at or before start and stays broken at the edge.
        if (either && end < text.size() && next != end && lastBefore > start) {
            layout->setTextOption(words);
            line.setLineWidth(width);
            layout->setTextOption(anywhere);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        // Negative leading pulls the next line up: -1.5 takes off 1.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();

    const int lines = doc->lineCount();
    // A hidden paragraph counts no lines.
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != lines)
        emit documentSizeChanged(documentSize());
}
