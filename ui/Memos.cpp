#include "Memos.h"

#include "HexView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

void Repaint(QAbstractScrollArea* memo) {
    memo->repaint();
    memo->viewport()->repaint();
}

} // namespace

void ClearAndRepaint(QPlainTextEdit* memo) {
    memo->clear();
    Repaint(memo);
}

void ClearAndRepaint(HexView* memo) {
    memo->clear();
    Repaint(memo);
}

void SetMemoText(QPlainTextEdit* memo, const QString& text) {
    QTextDocument* document = memo->document();
    document->clear();
    // Before the text goes in: a text without line breaks, like the hex
    // text, stays this one block, and glyphs shaped before the cache is on
    // are shaped again (twice the time of a 1 MiB pass, measured).
    document->firstBlock().layout()->setCacheEnabled(true);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor(document).insertText(text);
    document->setUndoRedoEnabled(undo);
    KeepLongLayouts(memo);
    memo->setTextCursor(QTextCursor(document));
}

void KeepLongLayouts(QPlainTextEdit* memo) {
    constexpr int Long = 4096;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        if (QTextLayout* layout = block.layout(); layout && block.length() > Long)
            layout->setCacheEnabled(true);
}
