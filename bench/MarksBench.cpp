// What marking the blocks adds to a pass, and how fast the marks follow the
// cursor in a long text.
#include "WindowBench.h"
#include "ui/Main.h"
#include "ui/Memos.h"

#include <array>

namespace {

enum Kind { German, OneCharacter };

// German-looking text, or one character repeated, which makes every block
// equal.
QString Text(std::size_t n, Kind kind) {
    return kind == OneCharacter ? QString(static_cast<qsizetype>(n), u'a') : SampleText(n);
}

void Show(TMainForm& form, const benchmark::State& state) {
    form.show();
    QApplication::setActiveWindow(&form);
    form.Memo1->setPlainText(
        Text(static_cast<std::size_t>(state.range(0)), static_cast<Kind>(state.range(1))));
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
            PassWithoutMarks(form, SetMemoText);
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
    QPlainTextEdit* edit = memoIndex == 0 ? form.Memo1 : nullptr;
    Memo* memo = memoIndex == 0 ? static_cast<Memo*>(form.Memo1) : form.Memo2;
    memo->Widget()->setFocus();
    QApplication::processEvents();
    const qsizetype length = memo->Length();
    const qsizetype away = state.range(2) == 0 ? (edit ? 9 : 45) : length;
    bool there = false;
    for (auto _ : state) {
        there = !there;
        if (edit) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(static_cast<int>(there ? away : 0));
            edit->setTextCursor(cursor);
        } else {
            form.Memo2->SetCursor(there ? away : 0);
        }
        QApplication::processEvents();
    }
    if (!memo->Widget()->hasFocus() || memo->Decorations().isEmpty())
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
    return RunWindowBenchmarks(argc, argv);
}
