// The pass as the user meets it, display included, and its two text steps
// beside the cipher that they must keep up with.
#include "CipherLoops.h"
#include "ui/Codepage.h"
#include "ui/Main.h"
#include "ui/Pass.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// German-looking text: words of letters, umlauts among them, and a line
// break every 70 or so characters.
QString SampleText(std::size_t n) {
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

QByteArray SampleBytes(std::size_t n) {
    QByteArray bytes = MemoBytes(SampleText(n));
    bytes.truncate(static_cast<qsizetype>(n));
    return bytes;
}

// One press of "IDEA starten" on a text of n bytes, until the window has
// drawn the result; press runs the pass on the form.
template <typename Press> void PassLoop(benchmark::State& state, TMainForm& form, Press press) {
    form.show();
    form.Memo1->setPlainText(SampleText(static_cast<std::size_t>(state.range(0))));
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

// The same pass with the memos set as the window set them before, the hex
// text shaped and through setPlainText(): the yardstick for the one above.
void BM_PassWithDisplayAsBefore(benchmark::State& state) {
    TMainForm form;
    QFont shaped = form.Memo2->font();
    shaped.setStyleStrategy(QFont::PreferDefault);
    form.Memo2->setFont(shaped);
    PassLoop(state, form, [&form] {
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
    });
}

void BM_Encrypt(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const QByteArray plain = SampleBytes(static_cast<std::size_t>(state.range(0)));
    EncryptLoop(state, engine, plain.constData(), static_cast<std::uint32_t>(plain.size()));
}

void BM_CipherHexText(benchmark::State& state) {
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const QByteArray plain = SampleBytes(static_cast<std::size_t>(state.range(0)));
    IDEACipher cipher;
    engine.Encrypt(plain.constData(), cipher, static_cast<std::uint32_t>(plain.size()));
    for (auto _ : state) {
        QString hex = CipherHexText(cipher);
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

BENCHMARK(BM_PassWithDisplay)->Apply(PassSizes);
BENCHMARK(BM_PassWithDisplayAsBefore)->Apply(PassSizes);
BENCHMARK(BM_Encrypt)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CipherHexText)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecipheredText)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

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
