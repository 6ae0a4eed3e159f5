#pragma once

#include "HexView.h"

#include <QList>
#include <QPlainTextEdit>

// The plaintext and the deciphered memo: a QPlainTextEdit that wraps words as
// it does, a word longer than its line broken anywhere, but in time that
// grows with the length of the text. Qt's own word-or-anywhere wrapping
// measures the whole rest of a run without a break opportunity for every
// line of it, which takes minutes on a few MiB of base64 or of one
// character.
class PlainMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit PlainMemo(QWidget* parent = nullptr);

    // The largest text in bytes, a line break counting two, that a paste or a
    // drop may leave; a longer one is refused with an error box and the text
    // stays as it was. None by default.
    void SetPasteLimit(qsizetype bytes) { pasteLimit = bytes; }
    // The bytes of the text, as the pass will have them.
    qsizetype TextBytes() const;

    // Formats laid over ranges of characters, as the block marks draw them,
    // in the order of their ranges, none overlapping.
    void SetDecorations(const QList<HexView::Decoration>& decorations);
    const QList<HexView::Decoration>& Decorations() const { return decorations; }

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyDecorations();
    void PaintBackdrops(const QRect& exposed);

    qsizetype pasteLimit = -1;
    QList<HexView::Decoration> decorations;
    // The decorations that only lay a face under text of the memo's own
    // colour: the memo paints them itself under its text, the way Qt paints
    // an extra selection, but in time that does not grow with their number.
    // Every other decoration is an extra selection.
    QList<HexView::Decoration> backdrops;
    QList<HexView::Decoration> shown; // the backdrops last drawn in all of the viewport
    bool checkPending = false;
};
