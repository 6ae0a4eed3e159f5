#pragma once

#include "cipher/IDEAKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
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

// A calendar clock that hands out prepared readings, one per call.
struct FakeClock {
    static inline std::vector<std::uint32_t> Readings;
    static inline std::size_t Next = 0;

    static std::uint32_t Read() {
        const std::uint32_t t = Readings.at(Next < Readings.size() ? Next : Readings.size() - 1);
        ++Next;
        return t;
    }

    // Readings for a generation begun at start, the key presses gaps[i]
    // seconds apart, and the user key they must make: byte k is
    // d(4k+1) + 4 d(4k+2) + 16 d(4k+3) + 64 d(4k+4) with d the gaps mod 4.
    static std::array<std::uint8_t, 16> Prepare(std::uint32_t start,
                                                const std::vector<std::uint32_t>& gaps) {
        Readings = {start};
        Next = 0;
        std::array<std::uint8_t, 16> key{};
        for (std::size_t n = 0; n < gaps.size(); ++n) {
            Readings.push_back(Readings.back() + gaps[n]);
            if (n < 64)
                key[n / 4] =
                    static_cast<std::uint8_t>(key[n / 4] + (gaps[n] % 4) * (1u << (2 * (n % 4))));
        }
        IDEAKey::Clock = Read;
        return key;
    }

    static void Restore() { IDEAKey::Clock = IDEAKey::SystemClock; }
};

// Gaps that give every bit pair value in every byte position.
inline std::vector<std::uint32_t> VariedGaps(std::size_t n = 64) {
    std::vector<std::uint32_t> gaps;
    for (std::size_t i = 0; i < n; ++i)
        gaps.push_back(static_cast<std::uint32_t>((i * 7 + i / 4) % 9));
    return gaps;
}
