#include "Accelerators.h"

#include "EventDispatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {

class RepeatGuard : public QObject {
public:
    RepeatGuard(int key, QObject* parent) : QObject(parent), heldKey(key) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool held = key->key() == heldKey;
        if (held && key->isAutoRepeat()) {
            released = false;
            return true;
        }
        if (event->type() == QEvent::KeyRelease) {
            if (held) {
                released = true;
                sinceRelease.start();
            }
            return held;
        }
        // X11 repeats a key as a release and a press at once, which Qt can
        // take for a real release when the press arrives a moment late: a
        // press of the same key right after its release is one more repeat.
        if (held && released && sinceRelease.elapsed() < RepeatGapMs) {
            released = false;
            return true;
        }
        // Let go a while ago, or another key: the keyboard types again.
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    static constexpr int RepeatGapMs = 30;
    int heldKey;
    bool released = false;
    QElapsedTimer sinceRelease;
};

QPointer<RepeatGuard> Guard;

} // namespace

void IgnoreHeldKeyRepeats(int key) {
    StopIgnoringHeldKeyRepeats();
    Guard = new RepeatGuard(key, qApp);
    qApp->installEventFilter(Guard);
}

void StopIgnoringHeldKeyRepeats() {
    delete Guard;
}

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
