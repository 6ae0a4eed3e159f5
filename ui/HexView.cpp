#include "HexView.h"

#include "Accessibility.h"
#include "text/Pass.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Qt's own words for the context menu, so that its German translation applies.
QString EditText(const char* text) {
    return QCoreApplication::translate("QWidgetTextControl", text);
}

QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return text;
    return text + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallAccessibleInterfaces();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
}

void HexView::SetBytes(const QByteArray& newBytes) {
    const TextReplacement replacement(this, Length(), newBytes.size() * HexGroupChars);
    bytes = newBytes;
    decorations.clear();
    const bool hadSelection = anchor != position;
    anchor = position = 0;
    AdjustScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    replacement.Tell();
    emit cursorPositionChanged();
    if (hadSelection)
        emit selectionChanged();
}

void HexView::clear() {
    SetBytes(QByteArray());
}

QString HexView::Text(Span range) const {
    range = {std::clamp<qsizetype>(range.First, 0, Length()),
             std::clamp<qsizetype>(range.End, 0, Length())};
    if (range.Empty())
        return {};
    const Span groups = PiecesTouched(range, HexGroupChars);
    const QString text =
        HexText(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + groups.First,
                static_cast<std::uint32_t>(groups.End - groups.First));
    return text.mid(range.First - groups.First * HexGroupChars, range.End - range.First);
}

Span HexView::Selection() const {
    return {std::min(anchor, position), std::max(anchor, position)};
}

void HexView::SetCursor(qsizetype to, bool keepAnchor) {
    to = std::clamp<qsizetype>(to, 0, Length());
    const Span before = Selection();
    const qsizetype was = position;
    position = to;
    if (!keepAnchor)
        anchor = to;
    EnsureVisible(position);
    RestartBlink();
    viewport()->update();
    if (was != position)
        emit cursorPositionChanged();
    if (!(Selection() == before) && !(before.Empty() && Selection().Empty()))
        emit selectionChanged();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(position));
        QAccessible::updateAccessibility(&moved);
    }
}

void HexView::selectAll() {
    const Span before = Selection();
    anchor = 0;
    position = Length();
    viewport()->update();
    emit cursorPositionChanged();
    if (!(Selection() == before))
        emit selectionChanged();
}

void HexView::copy() const {
    const Span selected = Selection();
    if (!selected.Empty())
        QGuiApplication::clipboard()->setText(Text(selected));
}

qreal HexView::Advance() const {
    return QFontMetricsF(font()).horizontalAdvance(u'0');
}

qreal HexView::LineHeight() const {
    // A text line is its ascent and descent rounded up, and the leading.
    const QFontMetricsF metrics(font());
    return std::ceil(metrics.ascent() + metrics.descent()) + std::max(0.0, metrics.leading());
}

qsizetype HexView::GroupsPerRow() const {
    // Words are the groups without their blank: another one fits while the
    // row up to its end stays within the width; the blank may hang over.
    // Counted in Qt's 1/64 pixels, as its layout counts them.
    const qint64 advance = std::max<qint64>(1, std::llround(Advance() * 64));
    const qint64 width = std::llround((viewport()->width() - 2 * Margin) * 64);
    const qint64 word = (HexGroupChars - 1) * advance;
    if (width < word)
        return 1;
    return 1 + (width - word) / (HexGroupChars * advance);
}

qsizetype HexView::RowCount() const {
    if (bytes.isEmpty())
        return 1;
    const qsizetype perRow = GroupsPerRow();
    return (bytes.size() + perRow - 1) / perRow;
}

qsizetype HexView::RowOf(qsizetype at) const {
    return std::min(at / (GroupsPerRow() * HexGroupChars), RowCount() - 1);
}

qsizetype HexView::RowStart(qsizetype row) const {
    return std::min(row * GroupsPerRow() * HexGroupChars, Length());
}

qsizetype HexView::RowEnd(qsizetype row) const {
    return RowStart(row + 1);
}

qreal HexView::RowTop(qsizetype row) const {
    // Scrolled, the row above ends at its text's own height, short of the
    // rounded line height; at the top the margin is above the first row.
    const int top = verticalScrollBar()->value();
    const QFontMetricsF metrics(font());
    const qreal shown = top == 0 ? Margin
                                 : LineHeight() - (metrics.ascent() + metrics.descent() +
                                                   std::max(0.0, metrics.leading()));
    return static_cast<qreal>(row - top) * LineHeight() + shown;
}

qreal HexView::ColumnX(qsizetype column) const {
    return Margin + static_cast<qreal>(column) * Advance();
}

qsizetype HexView::VisibleRows() const {
    return std::max<qsizetype>(1, static_cast<qsizetype>(viewport()->height() / LineHeight()));
}

Span HexView::VisibleCharacters() const {
    if (bytes.isEmpty())
        return {};
    const qsizetype top = verticalScrollBar()->value();
    const qsizetype last =
        std::min(RowCount() - 1,
                 top + static_cast<qsizetype>(std::ceil(viewport()->height() / LineHeight())));
    return {RowStart(top), RowEnd(last)};
}

void HexView::SetDecorations(const QList<Decoration>& marks) {
    decorations = marks;
    viewport()->update();
}

qsizetype HexView::PositionAt(QPointF point) const {
    const qreal top = RowTop(verticalScrollBar()->value());
    const qsizetype row = verticalScrollBar()->value() +
                          static_cast<qsizetype>(std::floor((point.y() - top) / LineHeight()));
    if (row < 0)
        return 0;
    if (row >= RowCount())
        return Length();
    const qsizetype start = RowStart(row);
    const qsizetype length = RowEnd(row) - start;
    const qsizetype column =
        std::clamp<qsizetype>(std::llround((point.x() - Margin) / Advance()), 0, length);
    // The end of a row that wraps is the start of the next.
    if (column == length && row < RowCount() - 1)
        return start + length - 1;
    return start + column;
}

qsizetype HexView::CharacterAt(QPoint point) const {
    const qreal top = RowTop(verticalScrollBar()->value());
    if (point.y() < top || point.x() < Margin)
        return -1;
    const qsizetype row =
        verticalScrollBar()->value() + static_cast<qsizetype>((point.y() - top) / LineHeight());
    if (row >= RowCount())
        return -1;
    const qsizetype column = static_cast<qsizetype>((point.x() - Margin) / Advance());
    const qsizetype at = RowStart(row) + column;
    return column < RowEnd(row) - RowStart(row) && at < Length() ? at : -1;
}

QRect HexView::CharacterRect(qsizetype at) const {
    const qsizetype row = RowOf(at);
    const qsizetype column = at - RowStart(row);
    return QRectF(ColumnX(column), RowTop(row), Advance(), LineHeight()).toAlignedRect();
}

void HexView::AdjustScrollBar() {
    // As a QPlainTextEdit counts: the rows that fit above the bottom margin
    // at the end of the text.
    const qsizetype rows = RowCount();
    const qreal visible = viewport()->height() - Margin - 1;
    const qreal line = LineHeight();
    qsizetype fromBottom = rows;
    qreal height = std::floor(rows * line + 2 * Margin);
    for (qsizetype removed = 0; removed < rows && height > visible; ++removed) {
        height -= line;
        --fromBottom;
    }
    fromBottom = std::max<qsizetype>(fromBottom, 1);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(std::max<qsizetype>(0, rows - fromBottom)));
    bar->setPageStep(static_cast<int>(fromBottom));
}

void HexView::EnsureVisible(qsizetype at) {
    const qsizetype row = RowOf(at);
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + bar->pageStep())
        bar->setValue(static_cast<int>(row - bar->pageStep() + 1));
}

void HexView::RestartBlink() {
    caretOn = hasFocus();
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2)
        blink.start(flash / 2, this);
    else
        blink.stop();
}

void HexView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const QPalette& colors = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const qreal lineHeight = LineHeight();
    const qreal ascent = QFontMetricsF(font()).ascent();
    const Span selected = Selection();
    const Span visible = VisibleCharacters();
    const QString text = Text(visible);

    struct Style {
        QBrush Background;
        QColor Foreground;
        bool Underline = false;
        bool Bold = false;
        bool operator==(const Style&) const = default;
    };
    std::vector<Style> styles;
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    QFont underlined = font();
    underlined.setUnderline(true);
    QFont boldUnderlined = bold;
    boldUnderlined.setUnderline(true);

    for (qsizetype row = RowOf(visible.First); !visible.Empty() && RowStart(row) < visible.End;
         ++row) {
        const qsizetype start = RowStart(row);
        const qsizetype length = RowEnd(row) - start;
        const qreal top = RowTop(row);
        if (top > viewport()->height())
            break;
        styles.assign(static_cast<std::size_t>(length),
                      Style{Qt::NoBrush, colors.color(QPalette::Text)});
        for (const Decoration& d : decorations) {
            const qsizetype from = std::max(d.Characters.First, start);
            const qsizetype to = std::min(d.Characters.End, start + length);
            for (qsizetype i = from; i < to; ++i) {
                Style& s = styles[static_cast<std::size_t>(i - start)];
                if (d.Format.hasProperty(QTextFormat::BackgroundBrush))
                    s.Background = d.Format.background();
                if (d.Format.hasProperty(QTextFormat::ForegroundBrush))
                    s.Foreground = d.Format.foreground().color();
                s.Underline = s.Underline || d.Format.fontUnderline();
                s.Bold = s.Bold || d.Format.fontWeight() >= QFont::Bold;
            }
        }
        // The selection shows only while the memo has the focus, as an edit
        // control's does; without it the marks show as they are.
        for (qsizetype i = std::max(selected.First, start);
             hasFocus() && i < std::min(selected.End, start + length); ++i) {
            Style& s = styles[static_cast<std::size_t>(i - start)];
            s.Background = colors.brush(group, QPalette::Highlight);
            s.Foreground = colors.color(group, QPalette::HighlightedText);
        }
        for (qsizetype i = 0; i < length;) {
            qsizetype j = i + 1;
            while (j < length &&
                   styles[static_cast<std::size_t>(j)] == styles[static_cast<std::size_t>(i)])
                ++j;
            const Style& s = styles[static_cast<std::size_t>(i)];
            const qreal x = ColumnX(i);
            if (s.Background.style() != Qt::NoBrush)
                painter.fillRect(QRectF(std::floor(x), std::floor(top), ColumnX(j) - x, lineHeight),
                                 s.Background);
            painter.setPen(s.Foreground);
            painter.setFont(s.Bold ? (s.Underline ? boldUnderlined : bold)
                                   : (s.Underline ? underlined : font()));
            painter.drawText(QPointF(x, top + ascent), text.mid(start - visible.First + i, j - i));
            i = j;
        }
    }
    if (hasFocus() && caretOn) {
        const qsizetype row = RowOf(position);
        const qreal x = ColumnX(position - RowStart(row));
        painter.fillRect(QRectF(x, RowTop(row), 1, lineHeight), colors.color(QPalette::Text));
    }
}

void HexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    AdjustScrollBar();
}

void HexView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const qsizetype row = RowOf(position);
    const qsizetype column = position - RowStart(row);
    const qsizetype page = std::max(1, verticalScrollBar()->pageStep());
    const auto rowEnd = [&](qsizetype r) { return r >= RowCount() - 1 ? Length() : RowEnd(r) - 1; };
    const auto onRow = [&](qsizetype r) {
        if (r < 0)
            return qsizetype{0};
        if (r >= RowCount())
            return Length();
        return std::min(RowStart(r) + column, rowEnd(r));
    };
    struct Move {
        QKeySequence::StandardKey Move, Select;
        qsizetype To;
    };
    const Span selected = Selection();
    const bool hasSelection = !selected.Empty();
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
         hasSelection ? selected.End : position + 1},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         hasSelection ? selected.First : position - 1},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
         std::min(Length(), (position / HexGroupChars + 1) * HexGroupChars)},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
         (std::max<qsizetype>(0, position - 1) / HexGroupChars) * HexGroupChars},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, onRow(row + 1)},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, onRow(row - 1)},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, RowStart(row)},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, rowEnd(row)},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, 0},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Length()},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
         onRow(std::min(row + page, RowCount() - 1))},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
         onRow(std::max<qsizetype>(row - page, 0))},
    };
    for (const Move& m : moves) {
        const bool select = event == m.Select;
        if (select || event == m.Move) {
            const qsizetype to = select && (m.Move == QKeySequence::MoveToNextChar ||
                                            m.Move == QKeySequence::MoveToPreviousChar)
                                     ? position + (m.Move == QKeySequence::MoveToNextChar ? 1 : -1)
                                     : m.To;
            if (m.Move == QKeySequence::MoveToNextPage ||
                m.Move == QKeySequence::MoveToPreviousPage)
                verticalScrollBar()->setValue(
                    verticalScrollBar()->value() +
                    (m.Move == QKeySequence::MoveToNextPage ? page : -page));
            SetCursor(to, select);
            return;
        }
    }
    event->ignore();
}

void HexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    selecting = true;
    SetCursor(PositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF at = event->position();
    if (at.y() < 0 || at.y() > viewport()->height()) {
        if (!dragScroll.isActive())
            dragScroll.start(50, this);
    } else {
        dragScroll.stop();
    }
    SetCursor(PositionAt(at), true);
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    selecting = false;
    dragScroll.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !Selection().Empty())
        clipboard->setText(Text(Selection()), QClipboard::Selection);
}

void HexView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = CharacterAt(event->position().toPoint());
    if (at < 0)
        return;
    // A word is a group without its blank.
    const qsizetype start = at / HexGroupChars * HexGroupChars;
    anchor = start;
    SetCursor(start + HexGroupChars - 1, true);
    selecting = false;
}

void HexView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(WithShortcut(EditText("&Copy"), QKeySequence::Copy), this,
                                          [this] { copy(); });
    copyAction->setObjectName(QStringLiteral("edit-copy"));
    copyAction->setEnabled(!Selection().Empty());
    menu->addSeparator();
    QAction* all = menu->addAction(WithShortcut(EditText("Select All"), QKeySequence::SelectAll),
                                   this, [this] { selectAll(); });
    all->setObjectName(QStringLiteral("select-all"));
    all->setEnabled(!bytes.isEmpty());
    emit ContextMenuShown(menu);
    menu->popup(event->globalPos());
}

void HexView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    viewport()->update();
}

void HexView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    RestartBlink();
    viewport()->update();
}

void HexView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        AdjustScrollBar();
        viewport()->update();
    }
}

void HexView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink.timerId()) {
        caretOn = !caretOn;
        viewport()->update(CharacterRect(position).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == dragScroll.timerId()) {
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + (at.y() < 0 ? -1 : 1));
        SetCursor(PositionAt(at), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

bool HexView::event(QEvent* event) {
    if (event->type() == QEvent::Show)
        AdjustScrollBar();
    return QAbstractScrollArea::event(event);
}
