#include "Memos.h"

#include "HexView.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Kept glyphs take about 35 bytes a character: a memo keeps those of its
// first long paragraphs up to this many characters in all; a longer one is
// shaped again where it is drawn.
constexpr qsizetype KeptCharacters = qsizetype{256} << 10;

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
    // Before the text goes in: the first paragraph stays this block, and
    // glyphs shaped before the cache is on are shaped again (twice the time
    // of a 1 MiB pass, measured), those shaped while it is on kept.
    const qsizetype firstBreak = text.indexOf(u'\n');
    document->firstBlock().layout()->setCacheEnabled((firstBreak < 0 ? text.size() : firstBreak) <=
                                                     KeptCharacters);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor(document).insertText(text);
    document->setUndoRedoEnabled(undo);
    KeepLongLayouts(memo);
    memo->setTextCursor(QTextCursor(document));
}

void KeepLongLayouts(QPlainTextEdit* memo) {
    constexpr int Long = 4096;
    qsizetype kept = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout || block.length() <= Long)
            continue;
        const bool keep = kept + block.length() <= KeptCharacters;
        layout->setCacheEnabled(keep);
        kept += keep ? block.length() : 0;
    }
}
