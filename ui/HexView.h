#pragma once

#include "Memo.h"
#include "text/HexLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QMenu;

// The read-only hex memo. Its text, one group per byte, is a function of the
// bytes it shows, so it keeps only those and draws the rows in view; the
// characters of a selection are made when they are copied. It wraps, scrolls,
// selects and copies as a read-only QPlainTextEdit holding the same text does:
// rows of whole groups, the vertical scroll bar counting rows. Where the rows
// lie is HexLayout's; the view draws them and takes the keys and the mouse.
class HexView : public QAbstractScrollArea, public Memo {
    Q_OBJECT

public:
    explicit HexView(QWidget* parent = nullptr);

    static constexpr int Margin = HexLayout::Margin;

    // The bytes whose groups the memo shows; the cursor goes to the start and
    // the view to the top.
    void SetBytes(const QByteArray& bytes);
    void clear();
    const QByteArray& Bytes() const { return bytes; }
    QString toPlainText() const { return Text({0, Length()}); }

    Span Selection() const;
    // Moves the cursor to position, the anchor with it unless keepAnchor.
    void SetCursor(qsizetype position, bool keepAnchor = false);
    void selectAll();
    void copy() const;
    qsizetype GroupsPerRow() const { return Layout().GroupsPerRow(); }
    // A row of characters as the memo draws one in font, on face, its text in
    // colour text, with decorations over them: an image of the row's
    // height and the characters' width, ratio device pixels to a pixel. The
    // help's legend is drawn so.
    static QImage DrawnRow(const QFont& font, const QColor& face, const QColor& text,
                           const QString& characters, const QList<Decoration>& decorations,
                           qreal ratio);

    // The memo's own.
    QAbstractScrollArea* Widget() override { return this; }
    qsizetype Length() const override { return bytes.size() * HexGroupChars; }
    QString Text(Span range) const override;
    Span VisibleCharacters() const override { return Layout().VisibleCharacters(); }
    qsizetype CharacterAt(QPoint point) const override { return Layout().CharacterAt(point); }
    QRect CharacterRect(qsizetype position) const override;
    bool FixedPitch() const override { return true; }
    qsizetype Position() const override { return position; }
    qsizetype Anchor() const override { return anchor; }
    void Watch(QObject* context, const std::function<void()>& moved,
               const std::function<void()>& edited) override;
    void SetDecorations(const QList<Decoration>& decorations) override;
    const QList<Decoration>& Decorations() const override { return decorations; }

signals:
    void cursorPositionChanged();
    void selectionChanged();
    void textChanged();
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
    // The rows as they stand: this font, this viewport, scrolled as it is.
    HexLayout Layout() const;
    void AdjustScrollBar();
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
