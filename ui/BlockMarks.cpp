/*
 * Translates between characters, bytes and cipher blocks through one map per memo, and turns the
 * result into decorations, tooltips and spoken descriptions. Attach must come first, since the
 * rest works on the memo pointers it stores; a pass then begins with Clear, sets its texts and
 * ends with Show. Scrolling and resizing redraw one memo, while cursor and focus moves recompute
 * the link that all three share. An edit drops the map of the memo it touches, which ends that
 * memo's marks until the next Show.
 */
#include "BlockMarks.h"

#include "Decoration.h"
#include "EventDispatch.h"
#include "Memo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// Spans that do not meet give an End below First: {0, 3} and {5, 9} give {5, 3}, and a loop from
// First to End then does nothing.
Span Intersect(Span a, Span b) {
    return {std::max(a.First, b.First), std::min(a.End, b.End)};
}

} // namespace

// The arguments must come in the order Plain, Cipher, Deciphered, as those values index memos,
// maps and faces. Widget and viewport are both filtered: eventFilter takes keys from the one,
// tooltips and resizes from the other.
void BlockMarks::Attach(Memo* plain, Memo* cipher, Memo* deciphered) {
    memos = {plain, cipher, deciphered};
    for (int m = 0; m < MemoCount; ++m) {
        QAbstractScrollArea* widget = memos[m]->Widget();
        connect(widget->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, m] { Dispatch([&] { Refresh(m); }); });
        widget->viewport()->installEventFilter(this);
        widget->installEventFilter(this);
        memos[m]->Watch(
            this, [this] { Moved(); },
            [this, m] {
                // Only a change in the plaintext memo clears this; after one in another memo, Show
                // can still use the plaintext's map again.
                plainKept = plainKept && m != Plain;
                Dispatch([&] { Stale(m); });
            });
    }
    connect(qApp, &QApplication::focusChanged, this, [this] { Moved(); });
}

void BlockMarks::Moved() {
    // Even when the same blocks stay lit, the cursor may stand on another character, so the
    // descriptions are renewed either way; RefreshAll does that itself.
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
    // The colours are stored in the decorations' formats, so the marks have to be built again.
    RefreshAll();
}

void BlockMarks::KeyChanged() {
    // Clear resets earlierKey, so the flag is set after it; set before, it would be lost and
    // nothing greyed.
    Clear();
    earlierKey = true;
    RefreshAll();
}

// plainMap and earlier outlive this, as Show needs them to reuse the plaintext's map and to find
// what changed. With the maps gone, texts set during the pass make Stale return at once.
void BlockMarks::Clear() {
    // Show leaves this flag alone, so without a Clear before it the greying would hide the new
    // marks.
    earlierKey = false;
    blocks.reset();
    for (auto& map : maps)
        map.reset();
    linked = {};
    RefreshAll();
}

void BlockMarks::Show(const QByteArray& cipher, qsizetype plaintextBytes) {
    // At this point earlier still holds the pass before, and it takes the new ciphertext only
    // below; the other way round, a pass would be compared with itself.
    blocks.emplace(cipher, plaintextBytes, earlier);
    tints = SetTints(*blocks, DistinctTints);
    earlier = cipher;
    const QString plainText = memos[Plain]->Text({0, memos[Plain]->Length()});
    const QString decipheredText = memos[Deciphered]->Text({0, memos[Deciphered]->Length()});
    // The plaintext's map stays as it was until it is edited.
    if (!plainKept) {
        plainMap = TextByteMap::FromMemoText(plainText);
        plainKept = true;
    }
    maps[Plain] = plainMap;
    maps[Cipher] = TextByteMap::OfHexGroups(cipher.size());
    // Deciphered, the text is most often the plaintext's again.
    maps[Deciphered] =
        decipheredText == plainText ? maps[Plain] : TextByteMap::FromMemoText(decipheredText);
    // A memo whose text does not give the pass's bytes gets no marks rather
    // than wrong ones.
    const qsizetype passBytes[MemoCount] = {plaintextBytes, cipher.size(), plaintextBytes};
    // Byte count and length must both agree. With 10 bytes of plaintext and 16 of ciphertext, a
    // deciphered text that gives 11 bytes loses its map and goes unmarked, while the other two
    // memos can keep theirs.
    for (int m = 0; m < MemoCount; ++m)
        if (maps[m] &&
            (maps[m]->Bytes() != passBytes[m] || maps[m]->Characters() != memos[m]->Length()))
            maps[m].reset();
    UpdateLink();
    RefreshAll();
}

bool BlockMarks::Current(int memo) const {
    return blocks && maps[memo];
}

int BlockMarks::MemoOf(const QObject* object) const {
    for (int m = 0; m < MemoCount; ++m)
        if (object == memos[m]->Widget() || object == memos[m]->Widget()->viewport())
            return m;
    return -1;
}

// Needs Current(memo) for characters that are not empty, as both the map and blocks are
// dereferenced. End lies past the last character, so the bytes of End - 1 close the span.
Span BlockMarks::BlocksOf(int memo, Span characters) const {
    if (characters.Empty())
        return {};
    const TextByteMap& map = *maps[memo];
    const Span bytes =
        Intersect({map.BytesOf(characters.First).First, map.BytesOf(characters.End - 1).End},
                  {0, map.Bytes()});
    return Intersect(BlocksOfBytes(bytes), {0, blocks->Blocks()});
}

// With BlockBytes at 8, blocks {1, 2} are bytes {8, 16}; a map of 13 bytes cuts that to {8, 13},
// so a short last block ends with the text.
Span BlockMarks::CharactersOf(int memo, Span range) const {
    if (range.Empty())
        return {};
    const TextByteMap& map = *maps[memo];
    return map.CharactersOf(
        Intersect({range.First * BlockBytes, range.End * BlockBytes}, {0, map.Bytes()}));
}

// Returns true only where the lit blocks differ from before. With the focus outside the memos, or
// in one whose map is gone, the link becomes empty and the old light has to go.
bool BlockMarks::UpdateLink() {
    Span now;
    const int focused = MemoOf(QApplication::focusWidget());
    if (focused >= 0 && Current(focused)) {
        const Memo& memo = *memos[focused];
        now = BlocksOf(focused, TouchedCharacters(memo.Anchor(), memo.Position(), memo.Length()));
    }
    // Empty spans may differ in their numbers; made the default one, they compare equal and cause
    // no redraw.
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

// With 5 characters and the cursor at 5 this gives 4; with none, min(0, -1) gives the -1 that
// callers test for.
qsizetype BlockMarks::CharacterAtCursor(int memo) const {
    // At the end of the text the cursor stands after its last character.
    return std::min(memos[memo]->Position(), memos[memo]->Length() - 1);
}

void BlockMarks::ShowToolTipAtCursor(int m) {
    const qsizetype at = CharacterAtCursor(m);
    const QString text = at < 0 ? QString() : ToolTipAt(memos[m]->Widget(), at);
    QWidget* viewport = memos[m]->Widget()->viewport();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(viewport->mapToGlobal(memos[m]->CharacterRect(at).bottomLeft()), text,
                           viewport);
}

void BlockMarks::DescribeAll() {
    for (int m = 0; m < MemoCount; ++m) {
        const qsizetype at = CharacterAtCursor(m);
        QAbstractScrollArea* widget = memos[m]->Widget();
        QString description = at < 0 ? QString() : ToolTipAt(widget, at);
        if (Current(m) && !earlierKey) {
            if (!description.isEmpty())
                description += u'\n';
            description += blocks->Summary();
        }
        // This runs on cursor moves too, so a description that stays the same is not set again.
        if (widget->accessibleDescription() != description)
            widget->setAccessibleDescription(description);
    }
}

QTextCharFormat BlockMarks::FormatOf(const MarkColours& colours, const QColor& face,
                                     const Look& look, bool bold) {
    QTextCharFormat format;
    if (look.Lit || look.Tint.isValid() || look.Shaded) {
        // Light goes before tint and tint before the face; shading is then applied to whichever
        // won, so neighbouring blocks can still differ when both are lit.
        const QColor under = look.Lit ? colours.Light() : look.Tint.isValid() ? look.Tint : face;
        format.setBackground(look.Shaded ? colours.Shaded(under) : under);
        format.setForeground(look.Lit ? colours.LightText() : colours.Text());
    }
    if (look.Changed) {
        format.setFontUnderline(true);
        if (bold)
            format.setFontWeight(QFont::Bold);
    }
    if (look.Boundary)
        SetBoundary(format, colours.Boundary());
    return format;
}

QTextCharFormat BlockMarks::GreyedFormat(const MarkColours& colours, const QColor& face) {
    QTextCharFormat greyed;
    greyed.setForeground(colours.Faded(face));
    return greyed;
}

bool BlockMarks::FormatOf(int memo, qsizetype block, bool bold, QTextCharFormat& format) const {
    const int set = blocks->SetOf(block);
    Look look;
    if (set >= 0)
        look.Tint = colours.Tint(tints[static_cast<std::size_t>(set)]);
    look.Changed = blocks->Changed(block);
    look.Lit = block >= linked.First && block < linked.End;
    // Every other block shaded, and a line where one ends and the next
    // begins, also between two equal ones.
    look.Shaded = block % 2 == 1;
    look.Boundary = block > 0;
    format = FormatOf(colours, faces[memo], look, bold);
    // Only block 0 can come out false, when it is unlit, unchanged and without an equal; later
    // blocks have at least their boundary.
    return !format.properties().isEmpty();
}

void BlockMarks::Refresh(int m) {
    Memo& memo = *memos[m];
    QList<Decoration> marks;
    const qsizetype length = memo.Length();
    // The greying is one decoration over the whole text, whatever is in view. After KeyChanged the
    // plaintext memo fails Current below and so gets no marks.
    if (earlierKey && m != Plain && length > 0) {
        marks.append({{0, length}, GreyedFormat(colours, faces[m])});
    } else if (Current(m) && length > 0) {
        // Bold only where it moves no glyph.
        const bool bold = memo.FixedPitch();
        // A block cut by the edge of the view is decorated in full.
        const Span visible = BlocksOf(m, Intersect(memo.VisibleCharacters(), {0, length}));
        for (qsizetype b = visible.First; b < visible.End; ++b) {
            QTextCharFormat format;
            if (FormatOf(m, b, bold, format))
                marks.append({CharactersOf(m, {b, b + 1}), format});
        }
    }
    // An empty list set again would still repaint the memo.
    if (marks.isEmpty() && !decorated[m])
        return;
    // Remembers that marks are on, so that one empty list still goes through to take them off.
    decorated[m] = !marks.isEmpty();
    memo.SetDecorations(marks);
}

void BlockMarks::Stale(int memo) {
    if (!maps[memo])
        return;
    maps[memo].reset();
    // The edited memo may be the focused one, and then its light must leave the other memos too;
    // their own marks stay.
    UpdateLink();
    RefreshAll();
}

QString BlockMarks::ToolTipAt(const QWidget* memo, qsizetype position) const {
    const int m = MemoOf(memo);
    if (m < 0 || position < 0 || position >= memos[m]->Length())
        return {};
    if (earlierKey && m != Plain)
        return QStringLiteral("Dieser Text stammt vom vorigen Schl\u00FCssel. \u201EIDEA "
                              "starten\u201C zeigt, was der neue daraus macht.");
    if (!Current(m))
        return {};
    // A character whose bytes lie in two blocks gets a line for each.
    const Span found = BlocksOf(m, {position, position + 1});
    QStringList lines;
    for (qsizetype b = found.First; b < found.End; ++b)
        lines << blocks->Describe(b, m == Cipher);
    return lines.join(u'\n');
}

bool BlockMarks::eventFilter(QObject* watched, QEvent* event) {
    const int m = MemoOf(watched);
    if (m < 0)
        return false;
    // Returning true keeps Shift+F1 from the memo and the tooltip from further handling; a resize
    // goes on to the viewport. The modifiers must be Shift alone, so Ctrl+Shift+F1 passes through.
    const bool viewport = watched != memos[m]->Widget();
    if (event->type() == QEvent::KeyPress && !viewport) {
        // Shift+F1 is the keyboard's way to the tooltip of the block at the cursor.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ShiftModifier) {
            Dispatch([&] { ShowToolTipAtCursor(m); });
            return true;
        }
    } else if (event->type() == QEvent::Resize && viewport) {
        Dispatch([&] { Refresh(m); });
    } else if (event->type() == QEvent::ToolTip && viewport) {
        Dispatch([&] { ShowToolTip(m, static_cast<const QHelpEvent*>(event)); });
        return true;
    }
    return false;
}

void BlockMarks::ShowToolTip(int m, const QHelpEvent* help) {
    const qsizetype position = memos[m]->CharacterAt(help->pos());
    const QString text = position < 0 ? QString() : ToolTipAt(memos[m]->Widget(), position);
    // Hides a tooltip still showing from another place.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, memos[m]->Widget()->viewport());
}
