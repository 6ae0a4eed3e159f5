#include "PlainMemo.h"

#include "EventDispatch.h"
#include "Memos.h"
#include "WrappingLayout.h"
#include "text/Codepage.h"
#include "text/Pass.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Whether format only lays a solid face under the text, the text in colour
// text as without it.
bool OnlyFace(const QTextCharFormat& format, const QColor& text) {
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (it.key() != QTextFormat::BackgroundBrush && it.key() != QTextFormat::ForegroundBrush)
            return false;
    if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
        format.background().style() != Qt::SolidPattern)
        return false;
    return !format.hasProperty(QTextFormat::ForegroundBrush) ||
           (format.foreground().style() == Qt::SolidPattern && format.foreground().color() == text);
}

// Whether format changes the glyphs of the text it lies on: a font property
// but the lines drawn over or through the text.
bool ChangesGlyphs(const QTextCharFormat& format) {
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (it.key() >= QTextFormat::FirstFontProperty &&
            it.key() <= QTextFormat::LastFontProperty && it.key() != QTextFormat::FontOverline &&
            it.key() != QTextFormat::FontStrikeOut && it.key() != QTextFormat::FontUnderline)
            return true;
    return false;
}

} // namespace

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent) {
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new WrappingLayout(doc));
    // The widget passes its font on to its document only when the font
    // changes; a memo made inside a form has the form's already.
    doc->setDefaultFont(font());
    setDocument(doc);
    connect(doc, &QTextDocument::contentsChange, this, [this] {
        layoutsKept = false;
        laidOutMoved = !laidOut.isEmpty();
    });
}

QImage PlainMemo::DrawnLine(const QFont& font, const QColor& face, const QColor& text,
                            const QString& characters, const QTextCharFormat& format, qreal ratio) {
    // Laid out as a paragraph of the memo's document lays out its line, the
    // format drawn over it as Qt draws an extra selection: over a line that
    // goes on, clipped to whole pixels.
    QTextLayout layout(characters + u' ', font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    layout.endLayout();
    const QSizeF size(std::ceil(line.cursorToX(static_cast<int>(characters.size()))),
                      std::ceil(line.height()));
    QImage image((size * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(face);
    QPainter painter(&image);
    painter.setPen(text);
    layout.draw(&painter, QPointF(0, 0), {{0, static_cast<int>(characters.size()), format}});
    return image;
}

QString PlainMemo::Text(Span range) const {
    const QString raw = document()->toRawText();
    return range.First == 0 && range.End >= raw.size()
               ? raw
               : raw.mid(range.First, range.End - range.First);
}

// Read from the lines of the layouts: asking for the position at a point
// would lay out a long paragraph once more each time. The vertical scroll bar
// counts lines.
Span PlainMemo::VisibleCharacters() const {
    const int top = verticalScrollBar()->value();
    QTextBlock block = document()->findBlockByLineNumber(top);
    int line = top - (block.isValid() ? block.firstLineNumber() : 0);
    const int height = viewport()->height();
    const QFontMetrics metrics = fontMetrics();
    // A block not laid out yet is taken as far as a full view could reach.
    const qsizetype screenful =
        qsizetype{viewport()->width() / std::max(1, metrics.averageCharWidth()) + 1} *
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

QRect PlainMemo::CharacterRect(qsizetype position) const {
    // From the cursor before the character to the one after it, on one line.
    QTextCursor at(document());
    at.setPosition(static_cast<int>(std::clamp<qsizetype>(position, 0, Length())));
    const QRect left = cursorRect(at);
    at.setPosition(static_cast<int>(std::clamp<qsizetype>(position + 1, 0, Length())));
    const QRect right = cursorRect(at);
    const int end = right.top() == left.top() ? right.x() : left.x();
    return QRect(left.topLeft(), QPoint(end - 1, left.bottom()));
}

qsizetype PlainMemo::CharacterAt(QPoint point) const {
    // The boundary nearest to the point, or the one before, and only where
    // the point lies on that character.
    const QTextCursor nearest = cursorForPosition(point);
    qsizetype position = nearest.position();
    if (point.x() < cursorRect(nearest).x())
        --position;
    if (position < 0 || position >= Length())
        return -1;
    return CharacterRect(position).contains(point) ? position : -1;
}

void PlainMemo::Watch(QObject* context, const std::function<void()>& moved,
                      const std::function<void()>& edited) {
    connect(this, &QPlainTextEdit::cursorPositionChanged, context, moved);
    connect(this, &QPlainTextEdit::selectionChanged, context, moved);
    connect(document(), &QTextDocument::contentsChange, context, edited);
}

qsizetype PlainMemo::TextBytes() const {
    // Each paragraph break is one character of the document and two bytes.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

void PlainMemo::insertFromMimeData(const QMimeData* source) {
    Dispatch([&] {
        if (pasteLimit >= 0 && source && source->hasText()) {
            const qsizetype kept = TextBytes() - MemoTextBytes(textCursor().selectedText());
            if (kept + MemoTextBytes(source->text()) > pasteLimit)
                throw XTextTooLong(pasteLimit);
        }
        QPlainTextEdit::insertFromMimeData(source);
    });
}

void PlainMemo::SetDecorations(const QList<Decoration>& marks) {
    // A mark placed on a long paragraph would shape all of it again.
    if (!layoutsKept) {
        KeepLongLayouts(this);
        layoutsKept = true;
    }
    decorations = marks;
    ApplyDecorations();
}

void PlainMemo::ApplyDecorations() {
    const QColor text = palette().color(QPalette::Text);
    QList<Decoration> faces;
    QList<Decoration> glyphs;
    QList<QTextEdit::ExtraSelection> selections;
    QList<Decoration> lines;
    for (const Decoration& decoration : decorations) {
        // The boundary the memo draws itself; the rest as Qt draws it.
        if (BoundaryOf(decoration.Format).isValid())
            lines.append(
                {{decoration.Characters.First, decoration.Characters.First}, decoration.Format});
        const Decoration mark{decoration.Characters, WithoutBoundary(decoration.Format)};
        if (mark.Format.properties().isEmpty())
            continue;
        if (OnlyFace(mark.Format, text)) {
            faces.append(mark);
            continue;
        }
        if (ChangesGlyphs(mark.Format)) {
            glyphs.append(mark);
            continue;
        }
        QTextEdit::ExtraSelection selection;
        selection.format = mark.Format;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(static_cast<int>(mark.Characters.First));
        selection.cursor.setPosition(static_cast<int>(mark.Characters.End),
                                     QTextCursor::KeepAnchor);
        selections.append(selection);
    }
    // Drawn anew once the events of the moment are done: a pass takes the
    // marks off and puts the same ones back, which then costs no painting.
    if (faces != backdrops || lines != boundaries) {
        backdrops = faces;
        boundaries = lines;
        if (!checkPending) {
            checkPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    checkPending = false;
                    if (backdrops != shown || boundaries != shownBoundaries) {
                        shown = backdrops;
                        shownBoundaries = boundaries;
                        viewport()->update();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    LayOutGlyphMarks(glyphs);
    // Qt repaints only the selections that changed.
    setExtraSelections(selections);
}

void PlainMemo::LayOutGlyphMarks(const QList<Decoration>& marks) {
    if (marks == laidOut && !laidOutMoved)
        return;
    // The formats of each paragraph touched, by its position: none where
    // marks were and are no more.
    std::map<int, QList<QTextLayout::FormatRange>> formats;
    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); laidOutMoved && block.isValid(); block = block.next())
        if (!block.layout()->formats().isEmpty())
            formats[block.position()];
    for (const Decoration& mark : laidOut)
        for (QTextBlock block = doc->findBlock(static_cast<int>(mark.Characters.First));
             !laidOutMoved && block.isValid() && block.position() < mark.Characters.End;
             block = block.next())
            formats[block.position()];
    for (const Decoration& mark : marks)
        for (QTextBlock block = doc->findBlock(static_cast<int>(mark.Characters.First));
             block.isValid() && block.position() < mark.Characters.End; block = block.next()) {
            const qsizetype first = std::max<qsizetype>(mark.Characters.First, block.position());
            const qsizetype end =
                std::min<qsizetype>(mark.Characters.End, block.position() + block.length() - 1);
            if (first < end)
                formats[block.position()].append({static_cast<int>(first - block.position()),
                                                  static_cast<int>(end - first), mark.Format});
        }
    laidOut = marks;
    laidOutMoved = false;
    // Laid out and drawn anew; the text, its undo and its copies stay.
    for (const auto& [position, ranges] : formats) {
        const QTextBlock block = doc->findBlock(position);
        block.layout()->setFormats(ranges);
        doc->markContentsDirty(position, block.length());
    }
}

void PlainMemo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The colour the text is written in may have changed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange ||
        event->type() == QEvent::ActivationChange)
        ApplyDecorations();
}

void PlainMemo::paintEvent(QPaintEvent* event) {
    if (!backdrops.isEmpty())
        PaintBackdrops(event->rect());
    QPlainTextEdit::paintEvent(event);
    if (!boundaries.isEmpty())
        PaintBoundaries(event->rect());
}

// Over the text, as the hex memo draws them: a line where a boundary's
// character begins, but at the start of a line of text.
void PlainMemo::PaintBoundaries(const QRect& exposed) {
    QPainter painter(viewport());
    painter.setClipRect(exposed);
    const QPointF offset = contentOffset();
    for (const Decoration& boundary : boundaries) {
        const QTextBlock block = document()->findBlock(static_cast<int>(boundary.Characters.First));
        const QTextLayout* layout = block.layout();
        if (!block.isValid() || !block.isVisible() || !layout)
            continue;
        const int at = static_cast<int>(boundary.Characters.First - block.position());
        const QTextLine line = layout->lineForTextPosition(at);
        if (!line.isValid() || line.textStart() == at)
            continue;
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        const qreal top = bounds.top() + line.y();
        if (top > exposed.bottom() || top + line.height() < exposed.top())
            continue;
        PaintBoundary(painter, bounds.left() + line.cursorToX(at), top, line.height(),
                      BoundaryOf(boundary.Format));
    }
}

// The faces of the backdrops on the lines in exposed, with the rectangles Qt
// fills for an extra selection: on a line the selection begins or ends in,
// from glyph edge to glyph edge, moved to whole pixels; on a line it covers,
// the line's text as it stands; a sliver where it goes on past a paragraph.
void PlainMemo::PaintBackdrops(const QRect& exposed) {
    QPainter painter(viewport());
    painter.setClipRect(exposed);
    painter.setPen(Qt::NoPen);
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        if (bounds.top() > exposed.bottom())
            break;
        const QTextLayout* layout = block.layout();
        if (!block.isVisible() || bounds.bottom() < exposed.top() || !layout)
            continue;
        const qsizetype start = block.position();
        auto mark = std::lower_bound(
            backdrops.cbegin(), backdrops.cend(), start,
            [](const Decoration& d, qsizetype at) { return d.Characters.End <= at; });
        // The first line that reaches into exposed: the lines lie one below
        // the other.
        int first = 0;
        for (int end = layout->lineCount(); first < end;) {
            const int middle = (first + end) / 2;
            const QTextLine line = layout->lineAt(middle);
            if (bounds.top() + line.y() + line.height() < exposed.top())
                first = middle + 1;
            else
                end = middle;
        }
        for (int l = first; l < layout->lineCount() && mark != backdrops.cend(); ++l) {
            const QTextLine line = layout->lineAt(l);
            QRectF lineRect = line.naturalTextRect().translated(bounds.topLeft());
            if (lineRect.top() > exposed.bottom())
                break;
            lineRect.setBottom(std::ceil(lineRect.bottom()));
            const qsizetype lineStart = start + line.textStart();
            const qsizetype lineEnd = lineStart + line.textLength();
            // The paragraph's end counts to its last line.
            const bool last = l == layout->lineCount() - 1;
            const qsizetype reach = lineEnd + (last ? 1 : 0);
            for (auto m = mark; m != backdrops.cend() && m->Characters.First < reach; ++m) {
                if (m->Characters.End <= lineStart)
                    continue;
                QPainterPath region;
                region.setFillRule(Qt::WindingFill);
                const bool startsIn = m->Characters.First >= lineStart;
                const bool endsIn = m->Characters.End < reach;
                if (line.textLength() > 0 && (startsIn || endsIn)) {
                    const qreal left = line.cursorToX(
                        static_cast<int>(std::max(m->Characters.First, lineStart) - start));
                    const qreal right = line.cursorToX(
                        static_cast<int>(std::min(m->Characters.End, lineEnd) - start));
                    if (right > left) {
                        QRectF rect = lineRect & QRectF(bounds.left() + left, lineRect.top(),
                                                        right - left, lineRect.height());
                        region.addRect(rect.toAlignedRect());
                    }
                } else {
                    region.addRect(lineRect);
                }
                // A selection that goes on past the paragraph shows a
                // sliver for the line break.
                if (!endsIn && last)
                    region.addRect(QRectF(lineRect.right(), lineRect.top(), lineRect.height() / 4,
                                          lineRect.height()));
                painter.setBrush(m->Format.background());
                painter.drawPath(region);
            }
            // Marks that end on this line are done with.
            while (mark != backdrops.cend() && mark->Characters.End <= lineEnd)
                ++mark;
        }
    }
}

void PlainMemo::KeepToCodePage() {
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int /*charsRemoved*/, int charsAdded) {
                Dispatch([&] { FitToCodePage(position, charsAdded); });
            });
}

void PlainMemo::FitToCodePage(int position, int charsAdded) {
    if (fitting || charsAdded <= 0)
        return;
    QTextDocument* document = this->document();
    const int end = std::min(position + charsAdded, document->characterCount() - 1);
    if (end <= position)
        return;
    QTextCursor added(document);
    added.setPosition(position);
    added.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = added.selectedText();

    struct Misfit {
        int Offset;
        int Length;
        MemoFit Fit;
    };
    std::vector<Misfit> misfits;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const MemoFit fit = FitOf(c.unicode());
        // A paragraph break, which selectedText() gives as U+2029, is the
        // memo's own line break; a soft one (Shift+Enter, U+2028) becomes one.
        if (fit == MemoFit::Kept || c == QChar::ParagraphSeparator)
            continue;
        const int units = static_cast<int>(CharacterUnits(text, i));
        misfits.push_back({i, units, fit});
        i += units - 1;
    }
    if (misfits.empty())
        return;

    fitting = true;
    QTextCursor fix(document);
    // Part of the same undo step as the edit that brought the characters.
    fix.joinPreviousEditBlock();
    for (auto m = misfits.rbegin(); m != misfits.rend(); ++m) {
        fix.setPosition(position + m->Offset);
        fix.setPosition(position + m->Offset + m->Length, QTextCursor::KeepAnchor);
        fix.removeSelectedText();
        if (m->Fit == MemoFit::LineBreak)
            fix.insertBlock();
        else if (m->Fit == MemoFit::Replaced)
            fix.insertText(QStringLiteral("?"));
    }
    fix.endEditBlock();
    fitting = false;

    const auto replaced = std::count_if(misfits.begin(), misfits.end(),
                                        [](const Misfit& m) { return m.Fit == MemoFit::Replaced; });
    if (replaced > 0)
        QToolTip::showText(
            viewport()->mapToGlobal(cursorRect().bottomLeft()),
            replaced == 1 ? QStringLiteral("1 Zeichen ohne Windows-1252-Entsprechung wurde zu ?")
                          : QStringLiteral("%1 Zeichen ohne Windows-1252-Entsprechung wurden zu ?")
                                .arg(replaced),
            viewport());
}
