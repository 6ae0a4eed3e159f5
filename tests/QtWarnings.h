#pragma once

#include <QRegularExpression>
#include <QTest>

// Called in every Qt Test program's init(), so in every test function: a Qt
// warning that the test does not announce with QTest::ignoreMessage fails it.
// Except those of the offscreen platform on which the tests run, which has no
// window system to pass a window's size limits or raise() on to.
inline void FailOnEveryWarning() {
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support [A-Za-z]+\\(\\)$)")));
}
