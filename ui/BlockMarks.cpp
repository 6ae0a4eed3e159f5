#include "BlockMarks.h"

#include "EventDispatch.h"
#include "HexView.h"
#include "Memos.h"
#include "PlainMemo.h"

#include <QApplication>
#include <QColor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

Span Intersect(Span a, Span b) {
    return {std::max(a.First, b.First), std::min(a.End, b.End)};
}

// The characters of the lines in view. Read from the lines of the layouts:
// asking for the position at a point would lay out a long paragraph (all of
// the hex is one) once more each time. The vertical scroll bar counts lines.
Span VisibleCharacters(const QPlainTextEdit* edit) {
    const int top = edit->verticalScrollBar()->value();
    QTextBlock block = edit->document()->findBlockByLineNumber(top);
    int line = top - (block.isValid() ? block.firstLineNumber() : 0);
    const int height = edit->viewport()->height();
    const QFontMetrics metrics = edit->fontMetrics();
    // A block not laid out yet is taken as far as a full view could reach.
    const qsizetype screenful =
        qsizetype{edit->viewport()->width() / std::max(1, metrics.averageCharWidth()) + 1} *
        (height / std::max(1, metrics.lineSpacing()) + 1);
    qsizetype first = -1;
    qsizetype end = 0;
    qreal covered = 0;
    for (; block.isValid() && covered <= height; block = block.next(), line = 0) {
        if (!block.isVisible())
            continue;
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            if (first < 0)
                first = block.position();
            end = std::min<qsizetype>(block.position() + block.length(), first + screenful);
            covered += metrics.lineSpacing();
            continue;
        }
        for (; line < layout->lineCount() && covered <= height; ++line) {
            const QTextLine text = layout->lineAt(line);
            if (first < 0)
                first = block.position() + text.textStart();
            end = block.position() + text.textStart() + text.textLength();
            covered += text.height();
        }
    }
    return first < 0 ? Span{} : Span{first, end};
}

} // namespace

void BlockMarks::Attach(PlainMemo* plain, HexView* hexMemo, PlainMemo* deciphered) {
    memos = {plain, hexMemo, deciphered};
    hex = hexMemo;
    for (int m = 0; m < MemoCount; ++m) {
        connect(memos[m]->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, m] { Dispatch([&] { Refresh(m); }); });
        memos[m]->viewport()->installEventFilter(this);
        memos[m]->installEventFilter(this);
        if (m == Hex)
            continue;
        QPlainTextEdit* memo = Edit(m);
        connect(memo, &QPlainTextEdit::cursorPositionChanged, this, [this] { Moved(); });
        connect(memo, &QPlainTextEdit::selectionChanged, this, [this] { Moved(); });
        connect(memo->document(), &QTextDocument::contentsChange, this, [this, m] {
            plainKept = plainKept && m != Plain;
            Dispatch([&] { Stale(m); });
        });
    }
    connect(hex, &HexView::cursorPositionChanged, this, [this] { Moved(); });
    connect(hex, &HexView::selectionChanged, this, [this] { Moved(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { Moved(); });
}

PlainMemo* BlockMarks::Edit(int memo) const {
    return static_cast<PlainMemo*>(memos[memo]);
}

qsizetype BlockMarks::TextLength(int memo) const {
    return memo == Hex ? hex->Length() : Edit(memo)->document()->characterCount() - 1;
}

Span BlockMarks::Visible(int memo) const {
    return memo == Hex ? hex->VisibleCharacters() : VisibleCharacters(Edit(memo));
}

void BlockMarks::Moved() {
    Dispatch([this] {
        if (UpdateLink())
            RefreshAll();
        else
            DescribeAll();
    });
}

void BlockMarks::SetScheme(const MarkColours& scheme, const QColor& plainFace,
                           const QColor& hexFace, const QColor& decipheredFace) {
    colours = scheme;
    faces = {plainFace, hexFace, decipheredFace};
    RefreshAll();
}

void BlockMarks::KeyChanged() {
    Clear();
    earlierKey = true;
    RefreshAll();
}

void BlockMarks::Clear() {
    earlierKey = false;
    blocks.reset();
    for (auto& map : maps)
        map.reset();
    linked = {};
    RefreshAll();
}

void BlockMarks::Show(const QByteArray& cipher, qsizetype plaintextBytes) {
    blocks.emplace(cipher, plaintextBytes, earlier);
    earlier = cipher;
    const QString plainText = Edit(Plain)->document()->toRawText();
    const QString decipheredText = Edit(Deciphered)->document()->toRawText();
    // The plaintext's map and long layouts stay as they were until it is
    // edited. The pass set the hex and the deciphered text through
    // SetMemoText, which keeps their long layouts; the plaintext is the user's.
    if (!plainKept) {
        plainMap = TextByteMap::FromMemoText(plainText);
        KeepLongLayouts(Edit(Plain));
        plainKept = true;
    }
    maps[Plain] = plainMap;
    // Deciphered, the text is most often the plaintext's again.
    maps[Deciphered] =
        decipheredText == plainText ? maps[Plain] : TextByteMap::FromMemoText(decipheredText);
    // A memo whose text does not give the plaintext's bytes gets no marks
    // rather than wrong ones.
    for (int m : {Plain, Deciphered})
        if (maps[m] && maps[m]->Bytes() != plaintextBytes)
            maps[m].reset();
    UpdateLink();
    RefreshAll();
}

bool BlockMarks::Current(int memo) const {
    return blocks && (memo == Hex || maps[memo]);
}

int BlockMarks::MemoOf(const QObject* object) const {
    for (int m = 0; m < MemoCount; ++m)
        if (object == memos[m] || object == memos[m]->viewport())
            return m;
    return -1;
}

Span BlockMarks::BlocksOf(int memo, Span characters) const {
    Span found;
    if (characters.Empty())
        return found;
    if (memo == Hex)
        found = PiecesTouched(characters, BlockGroupChars);
    else
        found = BlocksOfBytes(Intersect({maps[memo]->BytesOf(characters.First).First,
                                         maps[memo]->BytesOf(characters.End - 1).End},
                                        {0, maps[memo]->Bytes()}));
    return Intersect(found, {0, blocks->Blocks()});
}

Span BlockMarks::CharactersOf(int memo, Span range) const {
    if (range.Empty())
        return {};
    if (memo == Hex)
        return Intersect({range.First * BlockGroupChars, range.End * BlockGroupChars},
                         {0, TextLength(Hex)});
    const Span bytes =
        Intersect({range.First * BlockBytes, range.End * BlockBytes}, {0, maps[memo]->Bytes()});
    return maps[memo]->CharactersOf(bytes);
}

bool BlockMarks::UpdateLink() {
    Span now;
    const int focused = MemoOf(QApplication::focusWidget());
    if (focused >= 0 && Current(focused)) {
        qsizetype anchor = hex->Anchor(), position = hex->Position();
        if (focused != Hex) {
            const QTextCursor cursor = Edit(focused)->textCursor();
            anchor = cursor.anchor();
            position = cursor.position();
        }
        now = BlocksOf(focused, TouchedCharacters(anchor, position, TextLength(focused)));
    }
    if (now.Empty())
        now = {};
    if (now == linked)
        return false;
    linked = now;
    return true;
}

void BlockMarks::RefreshAll() {
    for (int m = 0; m < MemoCount; ++m)
        Refresh(m);
    DescribeAll();
}

qsizetype BlockMarks::CharacterAtCursor(int memo) const {
    const qsizetype caret = memo == Hex ? hex->Position() : Edit(memo)->textCursor().position();
    // At the end of the text the cursor stands after its last character.
    return std::min(caret, TextLength(memo) - 1);
}

void BlockMarks::ShowToolTipAtCursor(int m) {
    const qsizetype at = CharacterAtCursor(m);
    const QString text = at < 0 ? QString() : ToolTipAt(memos[m], at);
    const QRect cell =
        m == Hex ? hex->CharacterRect(std::max<qsizetype>(at, 0)) : Edit(m)->cursorRect();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(memos[m]->viewport()->mapToGlobal(cell.bottomLeft()), text,
                           memos[m]->viewport());
}

void BlockMarks::DescribeAll() {
    for (int m = 0; m < MemoCount; ++m) {
        const qsizetype at = CharacterAtCursor(m);
        QString description = at < 0 ? QString() : ToolTipAt(memos[m], at);
        if (Current(m) && !earlierKey) {
            if (!description.isEmpty())
                description += u'\n';
            description += blocks->Summary();
        }
        if (memos[m]->accessibleDescription() != description)
            memos[m]->setAccessibleDescription(description);
    }
}

bool BlockMarks::FormatOf(int memo, qsizetype block, QTextCharFormat& format) const {
    const int set = blocks->SetOf(block);
    const bool changed = blocks->Changed(block);
    const bool lit = block >= linked.First && block < linked.End;
    // Every other block shaded: where one ends and the next begins shows,
    // also between two equal ones.
    const bool shaded = block % 2 == 1;
    if (set < 0 && !changed && !lit && !shaded)
        return false;
    format = QTextCharFormat();
    if (lit || set >= 0 || shaded) {
        const QColor face = lit ? colours.Light() : set >= 0 ? colours.Tint(set) : faces[memo];
        format.setBackground(shaded ? colours.Shaded(face) : face);
        format.setForeground(lit ? colours.LightText() : colours.Text());
    }
    if (changed) {
        format.setFontUnderline(true);
        // Bold only in the fixed-pitch hex, where it moves no glyph.
        if (memo == Hex)
            format.setFontWeight(QFont::Bold);
    }
    return true;
}

void BlockMarks::Refresh(int memo) {
    QList<HexView::Decoration> marks;
    if (earlierKey && memo != Plain && TextLength(memo) > 0) {
        QTextCharFormat greyed;
        greyed.setForeground(colours.Faded(faces[memo]));
        marks.append({{0, TextLength(memo)}, greyed});
    } else if (Current(memo) && TextLength(memo) > 0) {
        const Span visible = BlocksOf(memo, Intersect(Visible(memo), {0, TextLength(memo)}));
        for (qsizetype b = visible.First; b < visible.End; ++b) {
            QTextCharFormat format;
            if (FormatOf(memo, b, format))
                marks.append({CharactersOf(memo, {b, b + 1}), format});
        }
    }
    // An empty list set again would still repaint the memo.
    if (marks.isEmpty() && !decorated[memo])
        return;
    decorated[memo] = !marks.isEmpty();
    if (memo == Hex) {
        hex->SetDecorations(marks);
        return;
    }
    Edit(memo)->SetDecorations(marks);
}

void BlockMarks::Stale(int memo) {
    if (!maps[memo])
        return;
    maps[memo].reset();
    UpdateLink();
    RefreshAll();
}

QString BlockMarks::ToolTipAt(const QWidget* memo, qsizetype position) const {
    const int m = MemoOf(memo);
    if (m < 0 || position < 0 || position >= TextLength(m))
        return {};
    if (earlierKey && m != Plain)
        return QStringLiteral("Dieser Text stammt vom vorigen Schl\u00FCssel. \u201EIDEA "
                              "starten\u201C zeigt, was der neue daraus macht.");
    if (!Current(m))
        return {};
    const Span found = BlocksOf(m, {position, position + 1});
    QStringList lines;
    for (qsizetype b = found.First; b < found.End; ++b)
        lines << blocks->Describe(b);
    return lines.join(u'\n');
}

bool BlockMarks::eventFilter(QObject* watched, QEvent* event) {
    const int m = MemoOf(watched);
    if (m < 0)
        return false;
    if (event->type() == QEvent::KeyPress && watched == memos[m]) {
        // Shift+F1 is the keyboard's way to the tooltip of the block at the cursor.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ShiftModifier) {
            Dispatch([&] { ShowToolTipAtCursor(m); });
            return true;
        }
    } else if (event->type() == QEvent::Resize && watched != memos[m]) {
        Dispatch([&] { Refresh(m); });
    } else if (event->type() == QEvent::ToolTip && watched != memos[m]) {
        Dispatch([&] { ShowToolTip(m, static_cast<const QHelpEvent*>(event)); });
        return true;
    }
    return false;
}

qsizetype BlockMarks::CharacterAt(int m, QPoint point) const {
    if (m == Hex)
        return hex->CharacterAt(point);
    QPlainTextEdit* edit = Edit(m);
    // The boundary nearest to the point, or the one before, and only where
    // the point lies on that character.
    const QTextCursor nearest = edit->cursorForPosition(point);
    qsizetype position = nearest.position();
    if (point.x() < edit->cursorRect(nearest).x())
        --position;
    if (position < 0 || position >= TextLength(m))
        return -1;
    QTextCursor at(edit->document());
    at.setPosition(static_cast<int>(position));
    const QRect left = edit->cursorRect(at);
    at.setPosition(static_cast<int>(position + 1));
    const QRect right = edit->cursorRect(at);
    const bool on = left.top() == right.top() && point.x() >= left.x() && point.x() < right.x() &&
                    point.y() >= left.top() && point.y() <= left.bottom();
    return on ? position : -1;
}

void BlockMarks::ShowToolTip(int m, const QHelpEvent* help) {
    const qsizetype position = CharacterAt(m, help->pos());
    const QString text = position < 0 ? QString() : ToolTipAt(memos[m], position);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, memos[m]->viewport());
}
