#include "Accessibility.h"

#include "HexView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// The longest text a change event carries: a few hundred pages of hex,
// beyond which building the event and sending it would freeze the window.
constexpr qsizetype MaxToldCharacters = qsizetype{1} << 20;

// What a screen reader reads of the hex memo: its text through the text
// interface, made for the range asked, and its description, which the block
// marks give; its value is the text in view, the whole being too long to
// hand over at once.
class AccessibleHexView : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleHexView(HexView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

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

QAccessibleInterface* AccessibleFor(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (key == QLatin1String("HexView"))
        return new AccessibleHexView(static_cast<HexView*>(widget));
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
