#pragma once

#include "tests/FakeClock.h"

#include "ui/GenKey.h"
#include "ui/Main.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Runs action on the next modal window (an error box, a dialog in exec())
// as soon as it is up; the test would otherwise block in its event loop.
inline void WhenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Whether press opens the key dialog, which is then closed at once.
inline bool OpensTheKeyDialog(const std::function<void()>& press) {
    bool opened = false;
    WhenModal([&opened](QWidget* modal) {
        opened = qobject_cast<TGenKeyForm*>(modal) != nullptr;
        modal->close();
    });
    press();
    // A button's accelerator clicks it after a short animation.
    for (int waited = 0; !opened && waited < 5000; waited += 10)
        QTest::qWait(10);
    return opened;
}

// A main window, shown and active, as the window tests start from.
inline std::unique_ptr<TMainForm> ShownMainForm() {
    auto form = std::make_unique<TMainForm>();
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return form;
}

// Types text into widget one character per key press, as a keyboard layout
// that has every character would; QTest::keyClicks() takes ASCII only.
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Key presses at gaps that make a key of many different bit pairs.
inline std::vector<std::uint32_t> VariedGaps(std::size_t n = 64) {
    std::vector<std::uint32_t> gaps;
    for (std::size_t i = 0; i < n; ++i)
        gaps.push_back(static_cast<std::uint32_t>((i * 7 + i / 4) % 9));
    return gaps;
}

// A new key through the window: "Schlüssel generieren" clicked, and the dialog
// given its 64 key presses at these gaps of the fake clock.
inline void GenerateKey(TMainForm& form, const std::vector<std::uint32_t>& gaps = VariedGaps()) {
    FakeClock::UseGaps(7, gaps);
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < IDEAKey::KeyPresses; ++i)
            QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(form.Button2, Qt::LeftButton);
}

// Runs action on the next popup menu as soon as it is up; a menu's exec()
// would otherwise block the test.
inline void WhenPopup(std::function<void(QMenu*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            action(menu);
        }
    });
    timer->start();
}
