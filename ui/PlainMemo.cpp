#include "PlainMemo.h"

#include "EventDispatch.h"
#include "text/Pass.h"

#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace {

// The layout of QPlainTextEdit with lines found in linear time: each line is
// first filled by Qt's break-anywhere layout, which measures only the line;
// where that ends inside a word and the line holds a break opportunity, the
// line is laid out again by words, which measures the next word once more.
class WrappingLayout : public QPlainTextDocumentLayout {
public:
    explicit WrappingLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override {
        if (block.isValid() && block.layout()->lineCount() == 0)
            const_cast<WrappingLayout*>(this)->LayOut(block);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        QTextDocument* doc = document();
        const QTextBlock first = doc->findBlock(from);
        const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
        // An edit within one paragraph: Qt's layout would lay it out at once
        // by its own lines; the rest it leaves to blockBoundingRect().
        if (first == last && doc->blockCount() == blockCount && first.isValid() &&
            first.length() > 0) {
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

private:
    void LayOut(const QTextBlock& block) {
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
            while (either && next >= 0 && next < end) {
                lastBefore = next;
                next = breaks.toNextBoundary();
            }
            if (either && end < text.size() && next != end && lastBefore > start) {
                layout->setTextOption(words);
                line.setLineWidth(width);
                layout->setTextOption(anywhere);
            }
            line.setPosition(QPointF(margin, height));
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout->endLayout();

        const int lines = doc->lineCount();
        const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
        if (doc->lineCount() != lines)
            emit documentSizeChanged(documentSize());
    }

    int blockCount = 1; // as the base layout counts them
};

} // namespace

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent) {
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new WrappingLayout(doc));
    // The widget passes its font on to its document only when the font
    // changes; a memo made inside a form has the form's already.
    doc->setDefaultFont(font());
    setDocument(doc);
}

qsizetype MemoTextBytes(const QString& text) {
    return text.size() + text.count(u'\n') + text.count(QChar::ParagraphSeparator) +
           text.count(QChar::LineSeparator);
}

qsizetype PlainMemo::TextBytes() const {
    // Each paragraph break is one character of the document and two bytes.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

void PlainMemo::insertFromMimeData(const QMimeData* source) {
    Dispatch([&] {
        if (pasteLimit >= 0 && source && source->hasText()) {
            const qsizetype kept = TextBytes() - MemoTextBytes(textCursor().selectedText());
            if (kept + MemoTextBytes(source->text()) > pasteLimit)
                throw XTextTooLong(pasteLimit);
        }
        QPlainTextEdit::insertFromMimeData(source);
    });
}
