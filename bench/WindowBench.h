#pragma once

// What the benchmarks of the window share: the text they type, the pass
// done by hand, and their start on Qt's offscreen platform.
#include "text/Codepage.h"
#include "text/Pass.h"
#include "ui/HexView.h"
#include "ui/Main.h"
#include "ui/Memos.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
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

// The window's pass step by step, without the block marks, the deciphered
// text set by setText(memo, text): the yardstick for the window's own pass.
template <class SetText> void PassWithoutMarks(TMainForm& form, SetText setText) {
    const QByteArray plaintext = MemoBytes(form.Memo1->document()->toRawText());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClearAndRepaint(form.Memo2);
    ClearAndRepaint(form.Memo3);
    const Pass pass(form.Engine, plaintext);
    form.Memo2->SetBytes(pass.CipherBytes());
    setText(form.Memo3, MemoText(pass.Deciphered()));
    QApplication::restoreOverrideCursor();
}

// Qt's warnings while the benchmarks run, each shown as Qt shows it and
// counted; a benchmark that warns may be timing something else than the pass.
struct QtWarningCount {
    static inline int Count = 0;
    static inline QtMessageHandler Shown = nullptr;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            ++Count;
        Shown(type, context, text);
    }
};

// Runs the benchmarks of the command line with a QApplication: the windows
// are drawn off screen, so no display is needed. Reports the number of Qt's
// warnings at the end.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QtWarningCount::Shown = qInstallMessageHandler(QtWarningCount::Handle);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "Qt warnings during the benchmarks: %d\n", QtWarningCount::Count);
    return 0;
}
