#pragma once

#include "Memo.h"

#include <QImage>
#include <QList>
#include <QPlainTextEdit>

// The plaintext and the deciphered memo: a QPlainTextEdit that wraps words as
// it does, a word longer than its line broken anywhere, but in time that
// grows with the length of the text. Qt's own word-or-anywhere wrapping
// measures the whole rest of a run without a break opportunity for every
// line of it, which takes minutes on a few MiB of base64 or of one
// character.
class PlainMemo : public QPlainTextEdit, public Memo {
    Q_OBJECT

public:
    explicit PlainMemo(QWidget* parent = nullptr);

    // The largest text in bytes, a line break counting two, that a paste or a
    // drop may leave; a longer one is refused with an error box and the text
    // stays as it was. None by default.
    void SetPasteLimit(qsizetype bytes) { pasteLimit = bytes; }
    // The bytes of the text, as the pass will have them.
    qsizetype TextBytes() const;
    // A line of characters as the memo draws one in font, on face, its text
    // in colour text, with format over all of it: an image of the line's
    // height and its text's width, ratio device pixels to a pixel. The help's
    // legend is drawn so.
    static QImage DrawnLine(const QFont& font, const QColor& face, const QColor& text,
                            const QString& characters, const QTextCharFormat& format, qreal ratio);
    // From now on the memo holds what an 8-bit edit control holds, so that
    // what the user sees is what is enciphered: characters outside
    // Windows-1252 become '?' as they arrive, typed or pasted (a tooltip
    // says how many), U+0000 never enters and every line break is one
    // paragraph break; all in the undo step of the edit that brought them.
    void KeepToCodePage();

    // The memo's own. Its positions are those of its document.
    QAbstractScrollArea* Widget() override { return this; }
    qsizetype Length() const override { return document()->characterCount() - 1; }
    QString Text(Span range) const override;
    Span VisibleCharacters() const override;
    qsizetype CharacterAt(QPoint point) const override;
    QRect CharacterRect(qsizetype position) const override;
    // Laid out by each glyph's own advance, which a bold weight changes.
    bool FixedPitch() const override { return false; }
    qsizetype Position() const override { return textCursor().position(); }
    qsizetype Anchor() const override { return textCursor().anchor(); }
    void Watch(QObject* context, const std::function<void()>& moved,
               const std::function<void()>& edited) override;
    // Drawn as Qt draws extra selections, most faces by the memo itself.
    void SetDecorations(const QList<Decoration>& decorations) override;
    const QList<Decoration>& Decorations() const override { return decorations; }

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitToCodePage(int position, int charsAdded);
    void ApplyDecorations();
    void LayOutGlyphMarks(const QList<Decoration>& marks);
    void PaintBackdrops(const QRect& exposed);
    void PaintBoundaries(const QRect& exposed);

    qsizetype pasteLimit = -1;
    bool fitting = false; // FitToCodePage's own edit is under way
    QList<Decoration> decorations;
    // The decorations that only lay a face under text of the memo's own
    // colour: the memo paints them itself under its text, the way Qt paints
    // an extra selection, but in time that does not grow with their number.
    // A decoration that changes glyphs, a font weight, which an extra
    // selection cannot, goes into the formats of its paragraphs' layouts, as
    // a syntax highlighter's do; every other one is an extra selection.
    QList<Decoration> backdrops;
    QList<Decoration> laidOut; // the decorations in the layouts' formats
    bool laidOutMoved = false; // the text changed since they went in
    QList<Decoration> shown;   // the backdrops last drawn in all of the viewport
    // The decorations that draw a boundary, each at its first character, and
    // those last drawn.
    QList<Decoration> boundaries;
    QList<Decoration> shownBoundaries;
    bool checkPending = false;
    // Whether the long paragraphs keep their glyphs since the text last
    // changed: they do once the memo has marks, which follow the cursor.
    bool layoutsKept = false;
};
