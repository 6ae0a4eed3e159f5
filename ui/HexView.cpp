/*
 * Shows bytes as rows of hex groups that can be selected and copied but not edited. Only the bytes
 * are stored: Text makes the characters of a range on demand, and Layout works out the geometry
 * from the font, the viewport, the byte count and the scroll bar. Keys, mouse and the drag timer
 * turn their input into a character position and hand it to SetCursor, which moves the caret,
 * scrolls and tells the listeners. The selection lies between anchor and position, which count
 * characters, not bytes. Whatever changes the bytes, the size or the font must call
 * AdjustScrollBar afterwards.
 */
#include "HexView.h"

#include "Accessibility.h"
#include "Decoration.h"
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

namespace {

// Qt's own words for the context menu, so that its German translation applies.
QString EditText(const char* text) {
    return QCoreApplication::translate("QWidgetTextControl", text);
}

// The tab makes QMenu set the key in its shortcut column. It is text only: the key itself is
// handled in keyPressEvent.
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
    // Made before bytes changes, because Length() must still give the old length here. Tell()
    // follows once text, caret and scroll bar agree again.
    const TextReplacement replacement(this, Length(), newBytes.size() * HexGroupChars);
    bytes = newBytes;
    // The marks are positions in the old text, so they go with it. A listener to textChanged can
    // set new ones, as the signal comes after this.
    decorations.clear();
    const bool hadSelection = anchor != position;
    anchor = position = 0;
    // Needs the new bytes in place, since the range is worked out from their number.
    AdjustScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    replacement.Tell();
    emit textChanged();
    emit cursorPositionChanged();
    if (hadSelection)
        emit selectionChanged();
}

void HexView::clear() {
    SetBytes(QByteArray());
}

// Converts only the groups that the range touches and cuts the result to size. With five
// characters to a group, the range 7 to 12 touches groups 1 and 2, characters 5 to 15, of which
// mid(2, 5) is returned. Ends outside the text are clamped first.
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

// Dragging or selecting backwards puts position before anchor, so the two are put in order here.
Span HexView::Selection() const {
    return {std::min(anchor, position), std::max(anchor, position)};
}

// With keepAnchor the selection grows or shrinks towards the new position; without it the
// selection collapses to the caret. A position outside the text is clamped to its nearest end.
void HexView::SetCursor(qsizetype to, bool keepAnchor) {
    to = std::clamp<qsizetype>(to, 0, Length());
    const Span before = Selection();
    const qsizetype was = position;
    position = to;
    if (!keepAnchor)
        anchor = to;
    verticalScrollBar()->setValue(
        static_cast<int>(Layout().TopShowing(position, verticalScrollBar()->pageStep())));
    // Starts the blinking over with the caret visible, so that it can be followed while it moves.
    RestartBlink();
    viewport()->update();
    if (was != position)
        emit cursorPositionChanged();
    // A caret that goes from 3 to 8 without a selection changes the span from 3,3 to 8,8, but both
    // are empty and nothing selected has changed.
    if (!(Selection() == before) && !(before.Empty() && Selection().Empty()))
        emit selectionChanged();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(position));
        QAccessible::updateAccessibility(&moved);
    }
}

// Sets the caret directly instead of through SetCursor, so the view does not scroll to the end of
// the text.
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
    // An empty selection leaves the clipboard's content alone.
    if (!selected.Empty())
        QGuiApplication::clipboard()->setText(Text(selected));
}

namespace {

// The width of "0" stands for that of every character, so the layout fits only a font of fixed
// pitch.
HexLayout::Font LayoutFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(u'0'), metrics.ascent(), metrics.descent(),
            metrics.leading()};
}

} // namespace

// Built anew on each call. A layout kept while the bytes, the font, the size or the scroll bar
// change no longer fits the view, which is why callers ask again after such a change.
HexLayout HexView::Layout() const {
    return HexLayout(LayoutFont(font()), viewport()->size(), bytes.size(),
                     verticalScrollBar()->value());
}

QImage HexView::DrawnRow(const QFont& font, const QColor& face, const QColor& text,
                         const QString& characters, const QList<Decoration>& decorations,
                         qreal ratio) {
    const HexLayout::Font metrics = LayoutFont(font);
    // An empty layout is enough here, as only the line height is wanted.
    const qreal height = HexLayout(metrics, QSize(), 0, 0).LineHeight();
    // Rounded up twice so that no part of the last character is cut off: 17 characters of 8.4 make
    // 142.8, so 143, and at a ratio of 1.5 that is 214.5, so 215 pixels.
    const qreal width = std::ceil(static_cast<qreal>(characters.size()) * metrics.Advance);
    QImage image(QSize(static_cast<int>(std::ceil(width * ratio)),
                       static_cast<int>(std::ceil(height * ratio))),
                 QImage::Format_RGB32);
    // Set before the painter begins, so that it draws in logical units and the row fills the
    // larger image.
    image.setDevicePixelRatio(ratio);
    image.fill(face);
    QPainter painter(&image);
    painter.setPen(text);
    PaintRow(painter, QPointF(0, 0), metrics.Advance, height, characters, {0, characters.size()},
             decorations, {}, {}, font);
    return image;
}

QRect HexView::CharacterRect(qsizetype at) const {
    return Layout().CharacterRect(at).toAlignedRect();
}

// Qt drops the connections when context is destroyed. A single step that moves the caret and
// changes the selection calls moved twice.
void HexView::Watch(QObject* context, const std::function<void()>& moved,
                    const std::function<void()>& edited) {
    connect(this, &HexView::cursorPositionChanged, context, moved);
    connect(this, &HexView::selectionChanged, context, moved);
    connect(this, &HexView::textChanged, context, edited);
}

// Replaces all the marks at once; they last until the next call or the next SetBytes.
void HexView::SetDecorations(const QList<Decoration>& marks) {
    decorations = marks;
    viewport()->update();
}

void HexView::AdjustScrollBar() {
    const HexLayout::Scroll range = Layout().ScrollRange();
    QScrollBar* bar = verticalScrollBar();
    // Setting the range pulls a value beyond the new maximum back, so the view may scroll here.
    bar->setRange(0, static_cast<int>(range.Maximum));
    bar->setPageStep(static_cast<int>(range.PageStep));
}

void HexView::RestartBlink() {
    caretOn = hasFocus();
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a whole cycle of on and off, so 1000 ms switches the caret every 500
    // ms. Below 2 the half would be 0; then no timer runs and the caret stays on.
    if (hasFocus() && flash >= 2)
        blink.start(flash / 2, this);
    else
        blink.stop();
}

void HexView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const QPalette& colors = palette();
    const HexLayout layout = Layout();
    const Span visible = layout.VisibleCharacters();
    // Only the visible part is converted, so the cost of painting does not grow with the number of
    // bytes.
    const QString text = Text(visible);
    // The selection shows only while the memo has the focus, as an edit
    // control's does; without it the marks show as they are.
    QTextCharFormat selected;
    selected.setBackground(colors.brush(QPalette::Active, QPalette::Highlight));
    selected.setForeground(colors.color(QPalette::Active, QPalette::HighlightedText));
    const Span over = hasFocus() ? Selection() : Span{};
    // An empty text draws no row, but the caret below is still drawn.
    for (qsizetype row = layout.RowOf(visible.First);
         !visible.Empty() && layout.RowStart(row) < visible.End; ++row) {
        const qsizetype start = layout.RowStart(row);
        const qreal top = layout.RowTop(row);
        if (top > viewport()->height())
            break;
        const Span characters{start, layout.RowEnd(row)};
        painter.setPen(colors.color(QPalette::Text));
        // The text begins at visible.First, not at 0: with 160 as the first visible character, the
        // row starting at 240 begins at 80 in it.
        PaintRow(painter, QPointF(layout.ColumnX(0), top), layout.ColumnX(1) - layout.ColumnX(0),
                 layout.LineHeight(), text.mid(start - visible.First, characters.End - start),
                 characters, decorations, over, selected, font());
    }
    // Drawn last, so that no row's background covers it.
    if (hasFocus() && caretOn) {
        const QRectF cell = layout.CharacterRect(position);
        painter.fillRect(QRectF(cell.x(), cell.y(), 1, cell.height()),
                         colors.color(QPalette::Text));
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
    using Move = HexLayout::Move;
    struct Key {
        QKeySequence::StandardKey Plain, Select;
        Move To;
    };
    // Each move has a plain key and one that extends the selection. The keys are Qt's standard
    // ones, so they follow the platform's habits.
    static constexpr Key keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Move::NextCharacter},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
         Move::PreviousCharacter},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Move::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Move::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Move::NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Move::PreviousRow},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Move::StartOfRow},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Move::EndOfRow},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
         Move::StartOfText},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Move::EndOfText},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Move::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Move::PreviousPage},
    };
    // At least 1, so that the page keys still move when not even one row fits.
    const int page = std::max(1, verticalScrollBar()->pageStep());
    for (const Key& key : keys) {
        const bool select = event == key.Select;
        if (!select && event != key.Plain)
            continue;
        // The target is worked out before the scroll bar moves, as Layout reads the bar's value.
        // The page keys then move the view by a page too, and SetCursor corrects it where the
        // caret would not show.
        const qsizetype to = Layout().Target(key.To, select, position, Selection(), page);
        if (key.To == Move::NextPage || key.To == Move::PreviousPage)
            verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                          (key.To == Move::NextPage ? page : -page));
        SetCursor(to, select);
        return;
    }
    // Lets the parent have the keys that mean nothing here.
    event->ignore();
}

void HexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    selecting = true;
    // A click with Shift keeps the anchor and so extends the selection to the place clicked.
    SetCursor(Layout().PositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
    // The flag is needed beside the button: after a double click the button may still be down, and
    // the selected group must not change with the next movement.
    if (!selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF at = event->position();
    if (at.y() < 0 || at.y() > viewport()->height()) {
        // Started only when it isn't running, since each start begins the wait anew and steady
        // movement would keep putting off the scrolling.
        if (!dragScroll.isActive())
            dragScroll.start(50, this);
    } else {
        dragScroll.stop();
    }
    SetCursor(Layout().PositionAt(at), true);
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    selecting = false;
    dragScroll.stop();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a selection clipboard, as X11 does, the selected text goes there once
    // the button is released, for pasting with the middle button.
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
    // With five characters to a group, a double click on character 12 sets the anchor to 10 and
    // the caret to 14, which leaves out the blank at 14.
    anchor = start;
    SetCursor(start + HexGroupChars - 1, true);
    selecting = false;
}

void HexView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu must outlive this method and deletes itself when it
    // closes.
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
    // Emitted before the menu appears, so a listener can still change it.
    emit ContextMenuShown(menu);
    menu->popup(event->globalPos());
}

void HexView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Starts the blinking; the full repaint is for the selection, which shows only with the focus.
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
        // Another font changes the height of the rows and with it how many fit.
        AdjustScrollBar();
        viewport()->update();
    }
}

void HexView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink.timerId()) {
        caretOn = !caretOn;
        viewport()->update(CharacterRect(position).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == dragScroll.timerId()) {
        // A mouse held still outside the view sends no move events, so the timer asks for the
        // pointer's place itself.
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        QScrollBar* bar = verticalScrollBar();
        // Scrolls first, so that the layout made for SetCursor already sees the new rows.
        bar->setValue(bar->value() + (at.y() < 0 ? -1 : 1));
        SetCursor(Layout().PositionAt(at), true);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

bool HexView::event(QEvent* event) {
    // Bytes set before the widget was shown were measured against a viewport that may not have had
    // its final size.
    if (event->type() == QEvent::Show)
        AdjustScrollBar();
    return QAbstractScrollArea::event(event);
}
