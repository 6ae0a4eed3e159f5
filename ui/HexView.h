#pragma once

#include "text/BlockMap.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextCharFormat>

class QMenu;

// The read-only hex memo. Its text, one group per byte, is a function of the
// bytes it shows, so it keeps only those and draws the rows in view; the
// characters of a selection are made when they are copied. It wraps, scrolls,
// selects and copies as a read-only QPlainTextEdit holding the same text does:
// rows of whole groups, the vertical scroll bar counting rows.
class HexView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // A format laid over a range of characters, as the block marks draw them.
    struct Decoration {
        Span Characters;
        QTextCharFormat Format;
    };

    explicit HexView(QWidget* parent = nullptr);

    // The space between the frame and the text, as a QPlainTextEdit has it.
    static constexpr int Margin = 4;

    // The bytes whose groups the memo shows; the cursor goes to the start and
    // the view to the top.
    void SetBytes(const QByteArray& bytes);
    void clear();
    const QByteArray& Bytes() const { return bytes; }

    qsizetype Length() const { return bytes.size() * HexGroupChars; }
    // The characters of range, made from the bytes.
    QString Text(Span range) const;
    QString toPlainText() const { return Text({0, Length()}); }

    qsizetype Position() const { return position; }
    qsizetype Anchor() const { return anchor; }
    Span Selection() const;
    // Moves the cursor to position, the anchor with it unless keepAnchor.
    void SetCursor(qsizetype position, bool keepAnchor = false);
    void selectAll();
    void copy() const;

    // The characters of the rows in view, and the decorations drawn on them.
    Span VisibleCharacters() const;
    void SetDecorations(const QList<Decoration>& decorations);
    const QList<Decoration>& Decorations() const { return decorations; }

    // The character whose cell holds point of the viewport, -1 for none.
    qsizetype CharacterAt(QPoint point) const;
    // The cell of the character at position, in viewport coordinates.
    QRect CharacterRect(qsizetype position) const;
    qsizetype GroupsPerRow() const;

signals:
    void cursorPositionChanged();
    void selectionChanged();
    // The context menu is about to show, its own actions in it.
    void ContextMenuShown(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    qreal Advance() const;
    qreal LineHeight() const;
    qsizetype RowCount() const;
    qsizetype RowOf(qsizetype position) const;
    qsizetype RowStart(qsizetype row) const;
    qsizetype RowEnd(qsizetype row) const; // past the blank after its last group
    qreal RowTop(qsizetype row) const;
    // The cursor position nearest to point, between characters.
    qsizetype PositionAt(QPointF point) const;
    qreal ColumnX(qsizetype column) const;
    qsizetype VisibleRows() const;
    void AdjustScrollBar();
    void EnsureVisible(qsizetype position);
    void RestartBlink();

    QByteArray bytes;
    qsizetype anchor = 0;
    qsizetype position = 0;
    QList<Decoration> decorations;
    QBasicTimer blink;
    bool caretOn = false;
    bool selecting = false;
    QBasicTimer dragScroll;
};
