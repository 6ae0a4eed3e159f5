#include "Accelerators.h"

#include "EventDispatch.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

bool TypesNothing(const QKeyEvent& key) {
    return (key.modifiers() & Qt::AltModifier) && !key.text().isEmpty();
}

void AddShiftedAccelerator(QWidget* window, const QString& caption,
                           const std::function<void()>& action) {
    const QKeySequence plain = QKeySequence::mnemonic(caption);
    if (plain.isEmpty())
        return;
    auto* shortcut = new QShortcut(
        QKeyCombination(plain[0].keyboardModifiers() | Qt::ShiftModifier, plain[0].key()), window);
    QObject::connect(shortcut, &QShortcut::activated, window, [action] { Dispatch(action); });
}
