#include "Accessibility.h"

#include "HexView.h"
#include "PictureView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace {

// The longest text a change event carries: a few hundred pages of hex,
// beyond which building the event and sending it would freeze the window.
constexpr qsizetype MaxToldCharacters = qsizetype{1} << 20;

// A widget whose text a reader reads, and may select, through the text
// interface Text, but not change: the hex memo, a document, a line.
template <class Text = QAccessibleTextInterface>
class ReadOnlyTextWidget : public QAccessibleWidget, public Text {
public:
    ReadOnlyTextWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = true;
        s.multiLine = true;
        return s;
    }
};

// What a screen reader reads of the hex memo: its text through the text
// interface, made for the range asked, and its description, which the block
// marks give; its value is the text in view, the whole being too long to
// hand over at once.
class AccessibleHexView : public ReadOnlyTextWidget<> {
public:
    explicit AccessibleHexView(HexView* view)
        : ReadOnlyTextWidget(view, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return View()->Text(View()->VisibleCharacters());
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const Span s = View()->Selection();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && !s.Empty()) {
            *startOffset = static_cast<int>(s.First);
            *endOffset = static_cast<int>(s.End);
        }
    }
    int selectionCount() const override { return View()->Selection().Empty() ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            View()->SetCursor(View()->Position());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        View()->SetCursor(startOffset);
        View()->SetCursor(endOffset, true);
    }
    int cursorPosition() const override { return static_cast<int>(View()->Position()); }
    void setCursorPosition(int position) override { View()->SetCursor(position); }
    QString text(int startOffset, int endOffset) const override {
        return View()->Text({startOffset, endOffset});
    }
    int characterCount() const override { return static_cast<int>(View()->Length()); }
    QRect characterRect(int offset) const override {
        const QRect cell = View()->CharacterRect(offset);
        return QRect(View()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return static_cast<int>(View()->CharacterAt(View()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override {
        View()->SetCursor(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    HexView* View() const { return static_cast<HexView*>(widget()); }
};

// A document's text as a reader reads it. A QTextDocument marks where its
// frames, a table and each of its cells, begin and end with the
// noncharacters U+FDD0 and U+FDD1, and ends its paragraphs with U+2029;
// each becomes a line break, and an image a blank, character for character,
// so that offsets stay those of the document.
QString ReadableText(QString text) {
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xFDD0: // a frame or a table cell begins
        case 0xFDD1: // a frame ends
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
        case QChar::ObjectReplacementCharacter: // an image, which the words beside it say
            c = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

QString DocumentText(const QTextDocument* document, int start, int end) {
    QTextCursor range(const_cast<QTextDocument*>(document));
    const int last = document->characterCount() - 1;
    range.setPosition(std::clamp(start, 0, last));
    range.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    return ReadableText(range.selectedText());
}

// Text that a reader reads but cannot change: no selection, the caret at
// the start.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = Shown();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int /*offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

protected:
    virtual QString Shown() const = 0;
};

// A status line of the picture window: a label whose text the reader can
// also read as text, by words and lines, not only as its name.
class AccessibleTextLine : public ReadOnlyTextWidget<ReadOnlyText> {
public:
    explicit AccessibleTextLine(QLabel* label)
        : ReadOnlyTextWidget(label, QAccessible::StaticText) {}

    QAccessible::State state() const override {
        QAccessible::State s = ReadOnlyTextWidget::state();
        s.selectableText = false;
        s.multiLine = Shown().contains(u'\n');
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Shown();
        return QAccessibleWidget::text(t);
    }
    using ReadOnlyText::text;

protected:
    QString Shown() const override { return static_cast<QLabel*>(widget())->text(); }
};

// The line of text a picture view draws under its picture (the vector of
// CBC): a child of the picture to the reader, as it has no widget of its own.
class AccessibleNote : public QAccessibleInterface, public ReadOnlyText {
public:
    explicit AccessibleNote(PictureView* view) : view(view) {}

    bool isValid() const override { return view != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Picture() ? Picture()->window() : nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Picture(); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? Shown() : QString();
    }
    using ReadOnlyText::text;
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QRect rect() const override {
        if (!view)
            return {};
        const QRect r = view->NoteRect();
        return QRect(view->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !view || !view->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return nullptr;
    }

protected:
    QString Shown() const override { return view ? view->Note() : QString(); }

private:
    QAccessibleInterface* Picture() const { return QAccessible::queryAccessibleInterface(view); }
    QPointer<PictureView> view;
};

// A picture: named by its caption, described by what it shows, which the
// window sets as the view's accessible description; the note under it is
// its child.
class AccessiblePicture : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit AccessiblePicture(PictureView* view)
        : QAccessibleWidget(view, QAccessible::Graphic), note(new AccessibleNote(view)) {
        noteId = QAccessible::registerAccessibleInterface(note);
    }
    ~AccessiblePicture() override { QAccessible::deleteAccessibleInterface(noteId); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + HasNote(); }
    QAccessibleInterface* child(int index) const override {
        if (HasNote() && index == QAccessibleWidget::childCount())
            return note;
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == note)
            return HasNote() ? QAccessibleWidget::childCount() : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return View()->PictureRect().size(); }
    QPoint imagePosition() const override {
        return View()->mapToGlobal(View()->PictureRect().topLeft());
    }

private:
    PictureView* View() const { return static_cast<PictureView*>(widget()); }
    bool HasNote() const { return !View()->Note().isEmpty(); }
    AccessibleNote* note;
    QAccessible::Id noteId;
};

// A text browser is a document to the reader, read through its text
// interface without the frame markers of its tables; the caret, where the
// browser has one, is the reader's place.
class AccessibleDocument : public ReadOnlyTextWidget<> {
public:
    explicit AccessibleDocument(QTextBrowser* browser)
        : ReadOnlyTextWidget(browser, QAccessible::Document) {}

    using QAccessibleWidget::text;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = Browser()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = Browser()->textCursor();
        cursor.clearSelection();
        Browser()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = At(startOffset);
        cursor.setPosition(At(endOffset).position(), QTextCursor::KeepAnchor);
        Browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override { Browser()->setTextCursor(At(position)); }
    QString text(int startOffset, int endOffset) const override {
        return DocumentText(Browser()->document(), startOffset, endOffset);
    }
    int characterCount() const override { return Browser()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        QTextCursor cursor = At(offset);
        QRect r = Browser()->cursorRect(cursor);
        if (cursor.movePosition(QTextCursor::NextCharacter))
            r.setRight(std::max(r.left(), Browser()->cursorRect(cursor).left() - 1));
        return QRect(Browser()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = Browser()->viewport()->mapFromGlobal(point);
        if (!Browser()->viewport()->rect().contains(at))
            return -1;
        return Browser()->cursorForPosition(at).position();
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override {
        const QRect r = Browser()->cursorRect(At(startIndex));
        QScrollBar* bar = Browser()->verticalScrollBar();
        bar->setValue(bar->value() + r.top());
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QTextBrowser* Browser() const { return static_cast<QTextBrowser*>(widget()); }
    QTextCursor At(int offset) const {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        return cursor;
    }
};

QAccessibleInterface* AccessibleFor(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (key == QLatin1String("HexView"))
        return new AccessibleHexView(static_cast<HexView*>(widget));
    if (key == QLatin1String("PictureView"))
        return new AccessiblePicture(static_cast<PictureView*>(widget));
    if (key == QLatin1String("QTextBrowser"))
        return new AccessibleDocument(static_cast<QTextBrowser*>(widget));
    // The picture window's lines of text, those that label nothing.
    if (key == QLatin1String("QLabel") && widget->window()->inherits("TPictureForm") &&
        !static_cast<QLabel*>(widget)->buddy())
        return new AccessibleTextLine(static_cast<QLabel*>(widget));
    // A window of ours made straight from QWidget (the main window, the
    // help, the picture window) is a frame to the reader, not a filler;
    // dialogs, menus and tooltips keep Qt's own roles.
    if (widget->windowType() == Qt::Window &&
        widget->metaObject()->superClass() == &QWidget::staticMetaObject &&
        key == QLatin1String(widget->metaObject()->className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    (void)installed;
}

TextReplacement::TextReplacement(const HexView* view, qsizetype lengthBefore, qsizetype lengthAfter)
    : view(view),
      told(QAccessible::isActive() && std::max(lengthBefore, lengthAfter) <= MaxToldCharacters) {
    if (told)
        removed = view->toPlainText();
}

void TextReplacement::Tell() const {
    if (!told)
        return;
    auto* widget = const_cast<HexView*>(view);
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent gone(widget, 0, removed);
        QAccessible::updateAccessibility(&gone);
    }
    if (view->Length() > 0) {
        QAccessibleTextInsertEvent came(widget, 0, view->toPlainText());
        QAccessible::updateAccessibility(&came);
    }
}

void SetDocumentHtml(QTextBrowser* browser, const QString& html) {
    QTextDocument* document = browser->document();
    const bool tell = QAccessible::isActive();
    const QString removed =
        tell ? DocumentText(document, 0, document->characterCount()) : QString();
    {
        // Qt's own change event would hand the reader the document's raw
        // characters, frame markers among them.
        const QSignalBlocker quiet(document);
        browser->setHtml(html);
    }
    if (!tell)
        return;
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent gone(browser, 0, removed);
        QAccessible::updateAccessibility(&gone);
    }
    const QString inserted = DocumentText(document, 0, document->characterCount());
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent came(browser, 0, inserted);
        QAccessible::updateAccessibility(&came);
    }
}
