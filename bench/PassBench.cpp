// The pass as the user meets it, display included, and its two text steps
// beside the cipher that they must keep up with.
#include "CipherLoops.h"
#include "WindowBench.h"
#include "text/Codepage.h"
#include "text/Pass.h"
#include "ui/Main.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray SampleBytes(std::size_t n) {
    QByteArray bytes = MemoBytes(SampleText(n));
    bytes.truncate(static_cast<qsizetype>(n));
    return bytes;
}

// One press of "IDEA starten" on a text of n bytes, until the window has
// drawn the result; press runs the pass on the form.
template <typename Press> void PassLoop(benchmark::State& state, TMainForm& form, Press press) {
    form.show();
    // range(0) bytes at most, a line break counting two, so that the text at
    // the window's limit is taken.
    QString text = SampleText(static_cast<std::size_t>(state.range(0)));
    text.truncate(text.size() - text.count(u'\n'));
    form.Memo1->setPlainText(text);
    QApplication::processEvents();
    for (auto _ : state) {
        press();
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PassWithDisplay(benchmark::State& state) {
    TMainForm form;
    PassLoop(state, form, [&form] { form.Button1->click(); });
}

// 1 MiB of one character pasted into the plaintext memo, until the window
// has drawn it: a paragraph without a break opportunity, whose layout must
// grow with its length, not with its square.
void BM_PasteOneCharacter(benchmark::State& state) {
    TMainForm form;
    form.show();
    QApplication::processEvents();
    const QString text(static_cast<qsizetype>(state.range(0)), u'a');
    for (auto _ : state) {
        form.Memo1->setPlainText(text);
        QApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Ctrl+End and Ctrl+Home in the hex memo after a pass, until drawn.
void BM_Memo2ToTheEndAndBack(benchmark::State& state) {
    TMainForm form;
    form.show();
    form.Memo1->setPlainText(SampleText(static_cast<std::size_t>(state.range(0))));
    form.Button1->click();
    form.Memo2->setFocus();
    QApplication::processEvents();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        form.Memo2->SetCursor(atEnd ? form.Memo2->Length() : 0);
        QApplication::processEvents();
    }
}

void BM_Encrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const QByteArray plain = SampleBytes(static_cast<std::size_t>(state.range(0)));
    EncryptLoop(state, engine, plain.constData(), static_cast<std::uint32_t>(plain.size()));
}

void BM_HexText(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const QByteArray plain = SampleBytes(static_cast<std::size_t>(state.range(0)));
    IDEACipher cipher;
    engine.Encrypt(plain.constData(), cipher, static_cast<std::uint32_t>(plain.size()));
    for (auto _ : state) {
        QString hex = HexText(cipher.Buf, cipher.Length());
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecipheredText(benchmark::State& state) {
    const QByteArray plain = SampleBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QString text = DecipheredText(plain.constData(), static_cast<std::uint32_t>(plain.size()));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void PassSizes(benchmark::internal::Benchmark* b) {
    b->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_PassWithDisplay)->Apply(PassSizes)->Arg(16 << 20)->Arg(MaxPlaintextBytes);
BENCHMARK(BM_PasteOneCharacter)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memo2ToTheEndAndBack)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Encrypt)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HexText)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecipheredText)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
