// What marking the blocks adds to a pass, and how fast the marks follow the
// cursor in a long text.
#include "ui/Codepage.h"
#include "ui/Main.h"
#include "ui/Pass.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <array>
#include <random>

namespace {

enum Kind { German, OneCharacter };

// German-looking words with umlauts and a line break every 70 or so
// characters, or one character repeated, which makes every block equal.
QString SampleText(std::size_t n, Kind kind) {
    if (kind == OneCharacter)
        return QString(static_cast<qsizetype>(n), u'a');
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
        } else {
            text +=
                r % 7 == 0
                    ? QChar(u' ')
                    : letters[static_cast<qsizetype>(r % static_cast<unsigned>(letters.size()))];
        }
        ++column;
    }
    return text;
}

// The window's pass step by step, without the marks.
void PassWithoutMarks(TMainForm& form) {
    const QByteArray plaintext = MemoBytes(form.Memo1->document()->toRawText());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPlainTextEdit* memo : {form.Memo2, form.Memo3}) {
        memo->clear();
        memo->repaint();
        memo->viewport()->repaint();
    }
    const PassTexts texts = RunPass(form.Engine, plaintext);
    form.Memo2->setPlainText(texts.CipherHex);
    form.Memo3->setPlainText(MemoText(texts.Deciphered));
    QApplication::restoreOverrideCursor();
}

void Show(TMainForm& form, const benchmark::State& state) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Memo1->setPlainText(
        SampleText(static_cast<std::size_t>(state.range(0)), static_cast<Kind>(state.range(1))));
    QApplication::processEvents();
}

// One press of "IDEA starten" on a text of range(0) bytes, with the marks or
// without, until the window has drawn the result.
void BM_Pass(benchmark::State& state, bool marks) {
    TMainForm form;
    Show(form, state);
    for (auto _ : state) {
        if (marks)
            form.Button1->click();
        else
            PassWithoutMarks(form);
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PassWithMarks(benchmark::State& state) {
    BM_Pass(state, true);
}

void BM_PassWithoutMarks(benchmark::State& state) {
    BM_Pass(state, false);
}

// The cursor moved by one block and back (range(2) 0), or from the start to
// the end of the text and back, which scrolls; until the window has drawn.
void BM_CursorMove(benchmark::State& state, int memoIndex) {
    TMainForm form;
    Show(form, state);
    form.Button1->click();
    QPlainTextEdit* memo = std::array{form.Memo1, form.Memo2, form.Memo3}[memoIndex];
    memo->setFocus();
    QApplication::processEvents();
    const int length = memo->document()->characterCount() - 1;
    const int away = state.range(2) == 0 ? (memo == form.Memo2 ? 45 : 9) : length;
    QTextCursor cursor = memo->textCursor();
    bool there = false;
    for (auto _ : state) {
        there = !there;
        cursor.setPosition(there ? away : 0);
        memo->setTextCursor(cursor);
        QApplication::processEvents();
    }
    if (!memo->hasFocus() || memo->extraSelections().isEmpty())
        state.SkipWithError("the memo has no focus or no marks");
}

void BM_CursorInMemo1(benchmark::State& state) {
    BM_CursorMove(state, 0);
}

void BM_CursorInMemo2(benchmark::State& state) {
    BM_CursorMove(state, 1);
}

} // namespace

BENCHMARK(BM_PassWithoutMarks)
    ->ArgsProduct({{64 << 10, 1 << 20}, {German, OneCharacter}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PassWithMarks)
    ->ArgsProduct({{64 << 10, 1 << 20}, {German, OneCharacter}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CursorInMemo1)
    ->ArgsProduct({{64 << 10, 1 << 20}, {German, OneCharacter}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CursorInMemo2)
    ->ArgsProduct({{64 << 10, 1 << 20}, {German, OneCharacter}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    // The window is drawn off screen, so the benchmark needs no display.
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
