#pragma once

// What the benchmarks of the window share: the text they type and their
// start on Qt's offscreen platform.
#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>

// German-looking text: words of letters, umlauts among them, and a line
// break every 70 or so characters.
inline QString SampleText(std::size_t n) {
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00FC\u00DF");
    std::mt19937 rng(3);
    QString text;
    text.reserve(static_cast<qsizetype>(n));
    std::size_t column = 0;
    while (static_cast<std::size_t>(text.size()) < n) {
        const auto r = rng();
        if (column > 70 && static_cast<std::size_t>(text.size()) + 2 <= n) {
            text += u'\n';
            column = 0;
        } else if (r % 7 == 0) {
            text += u' ';
        } else {
            text += letters[static_cast<qsizetype>(r % static_cast<unsigned>(letters.size()))];
        }
        ++column;
    }
    return text;
}

// Runs the benchmarks of the command line with a QApplication: the windows
// are drawn off screen, so no display is needed.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
