#pragma once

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

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    qsizetype pasteLimit = -1;
};

// The bytes a memo's text stands for: one a character, two a line break.
qsizetype MemoTextBytes(const QString& text);
