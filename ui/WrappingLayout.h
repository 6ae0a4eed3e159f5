#pragma once

#include <QPlainTextDocumentLayout>

// The layout of QPlainTextEdit with lines found in linear time: each line is
// first filled by Qt's break-anywhere layout, which measures only the line;
// where that ends inside a word and the line holds a break opportunity, the
// line is laid out again by words, which measures the next word once more.
class WrappingLayout : public QPlainTextDocumentLayout {
public:
    explicit WrappingLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void LayOut(const QTextBlock& block);

    int blockCount = 1; // as the base layout counts them
};
