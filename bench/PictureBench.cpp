// A picture through its modes: the cipher on 64 MiB of picture, the
// command line beside ImageMagick's convert on the same PNG in one run, the picture
// window opening a photo until it has drawn its pictures, and pointing
// at the largest picture the window takes.
#include "CipherLoops.h"
#include "WindowBench.h"
#include "tests/ModeNamed.h"
#include "tests/NoisePicture.h"
#include "text/PictureFiles.h"
#include "text/PicturePass.h"
#include "ui/Picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Side = 4096; // 4096 x 4096 RGBA: 64 MiB

// A picture that looks like a photo: ImageMagick's plasma fractal, 8 bits a
// channel as photos come, written once per run into a folder of its own.
struct Photos {
    QTemporaryDir dir;
    bool made = false;
    QString large, hd;
    Photos() {
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            return;
        large = dir.filePath(QStringLiteral("4096.png"));
        hd = dir.filePath(QStringLiteral("1920x1080.jpg"));
        made = QProcess::execute(QStringLiteral("convert"),
                                 {QStringLiteral("-seed"), QStringLiteral("1"),
                                  QStringLiteral("-size"), QStringLiteral("%1x%1").arg(Side),
                                  QStringLiteral("plasma:fractal"), QStringLiteral("-depth"),
                                  QStringLiteral("8"), large}) == 0 &&
               QProcess::execute(QStringLiteral("convert"),
                                 {QStringLiteral("-seed"), QStringLiteral("2"),
                                  QStringLiteral("-size"), QStringLiteral("1920x1080"),
                                  QStringLiteral("plasma:fractal"), QStringLiteral("-quality"),
                                  QStringLiteral("90"), hd}) == 0;
    }
};

Photos& ThePhotos() {
    static Photos photos;
    return photos;
}

QByteArray LargePictureBytes() {
    QImage picture(Side, Side, QImage::Format_RGBA8888);
    std::mt19937 rng(4);
    for (int y = 0; y < Side; ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < Side; ++x)
            line[x] = rng();
    }
    return PictureBytes(picture);
}

// A random key and 64 MiB of picture bytes, the setting of every cipher row.
struct LargePicture {
    IDEAKey key;
    IDEAEngine engine{&key};
    const QByteArray bytes = LargePictureBytes();
    const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LargePicture() { RandomKey(key); }
};

// The yardstick: Encrypt of 64 MiB on the fastest path.
void BM_PictureEncrypt(benchmark::State& state) {
    LargePicture picture;
    EncryptLoop(state, picture.engine, picture.bytes.constData(), picture.size);
}

// ECB as the picture: Encrypt, then the bytes as a picture.
void BM_PictureECB(benchmark::State& state) {
    LargePicture picture;
    IDEACipher cipher;
    for (auto _ : state) {
        picture.engine.Encrypt(picture.bytes.constData(), cipher, picture.size);
        const QImage shown = CipherPicture(cipher.Buf, QSize(Side, Side));
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.SetBytesProcessed(state.iterations() * picture.size);
}

// Each mode of the table of modes enciphering the picture's bytes
// (state.range(0): its place in the table): ECB on the block paths, CBC one
// CipherBlock after another, CTR its counters on the block paths.
void BM_PictureModeEncipher(benchmark::State& state) {
    LargePicture picture;
    const PictureMode& mode = PictureModes()[static_cast<std::size_t>(state.range(0))];
    const InitVector iv{{1, 2, 3, 4, 5, 6, 7, 8}};
    IDEACipher cipher;
    for (auto _ : state) {
        mode.Encipher(picture.engine, picture.bytes.constData(), cipher, picture.size, iv);
        benchmark::DoNotOptimize(cipher.Buf);
        benchmark::ClobberMemory();
    }
    state.SetLabel(mode.Name);
    state.SetBytesProcessed(state.iterations() * picture.size);
}

// CBC deciphers on the block paths, then XORs.
void BM_PictureCBCDecrypt(benchmark::State& state) {
    LargePicture picture;
    IDEACipher cipher;
    picture.engine.EncryptCBC(picture.bytes.constData(), cipher, picture.size, picture.iv);
    for (auto _ : state) {
        char* out = nullptr;
        picture.engine.DecryptCBC(cipher, out, picture.iv);
        const std::unique_ptr<char[]> owned(out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * picture.size);
}

// The command line beside ImageMagick's convert on the same 4096 x 4096
// photo, alternated round by round: kolvane --bild reads it once and writes
// both pictures, convert reads it and writes it once as PNG. The median
// times and their ratio are the counters; the files' sizes beside the raw
// bytes, and an ECB picture of a logo beside the default level's.
void BM_CommandLineBesideConvert(benchmark::State& state) {
    const Photos& photos = ThePhotos();
    if (!photos.made) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QString ecb = photos.dir.filePath(QStringLiteral("e.png"));
    const QString cbc = photos.dir.filePath(QStringLiteral("c.png"));
    const auto seconds = [](const QString& program, const QStringList& arguments) {
        QElapsedTimer clock;
        clock.start();
        return QProcess::execute(program, arguments) == 0 ? clock.nsecsElapsed() / 1e9 : -1.0;
    };
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ours.push_back(seconds(QStringLiteral(KOLVANE_PROGRAM),
                               {QStringLiteral("--bild"), photos.large, QStringLiteral("--ecb"),
                                ecb, QStringLiteral("--cbc"), cbc}));
        theirs.push_back(seconds(QStringLiteral("convert"),
                                 {photos.large, photos.dir.filePath(QStringLiteral("copy.png"))}));
        if (ours.back() < 0 || theirs.back() < 0) {
            state.SkipWithError("a program failed");
            return;
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double raw = double{Side} * Side * 3;
    state.counters["kolvane_s"] = median(ours);
    state.counters["convert_s"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["cbc_file_per_raw"] = QFileInfo(cbc).size() / raw;

    // A logo: the sample padlock, 16 times enlarged, in ECB under a random key.
    IDEAKey key;
    RandomKey(key);
    IDEAEngine engine(&key);
    const QImage logo = SamplePictures().front().Picture.scaled(
        240 * 16, 180 * 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const PicturePass pass(engine, logo, RandomVector());
    const QString chosen = photos.dir.filePath(QStringLiteral("logo-ecb.png"));
    const QString standard = photos.dir.filePath(QStringLiteral("logo-ecb-default.png"));
    const QImage& logoEcb = pass.Picture(ModeNamed("ECB"));
    if (!SavePicturePng(logoEcb, chosen).isEmpty() || !logoEcb.save(standard, "png")) {
        state.SkipWithError("the logo was not written");
        return;
    }
    state.counters["logo_ecb_per_default"] =
        double(QFileInfo(chosen).size()) / double(QFileInfo(standard).size());
}

// The picture window under a random key, shown, 1200 x 600.
struct ShownPictureWindow {
    IDEAKey Key;
    TPictureForm Form{&Key};
    ShownPictureWindow() {
        RandomKey(Key);
        Form.Renew();
        Form.resize(1200, 600);
        Form.show();
        QApplication::processEvents();
    }
};

// Opening a 1920 x 1080 photo in the picture window until all its
// pictures are drawn.
void BM_WindowOpensPhoto(benchmark::State& state) {
    if (!ThePhotos().made) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    ShownPictureWindow window;
    TPictureForm& form = window.Form;
    for (auto _ : state) {
        form.OpenFile(ThePhotos().hd);
        for (PictureView* view : form.findChildren<PictureView*>())
            view->repaint();
        QApplication::processEvents();
        if (form.Current()->Original().width() != 1920)
            state.SkipWithError("the photo did not open");
    }
}

// The largest pictures the window takes, 8192 x 8192, written once per run
// as BMP, which is quick to write and to read: one flat grey, every block
// the same; a logo, a disc on a flat ground; and noise, no two blocks alike.
struct LargestPictures {
    QTemporaryDir dir;
    QString Path(int kind) const {
        static const char* const names[] = {"flach.bmp", "logo.bmp", "rauschen.bmp"};
        return dir.filePath(QLatin1String(names[kind]));
    }
    LargestPictures() {
        constexpr int side = 8192;
        QImage flat(side, side, QImage::Format_RGB32);
        flat.fill(QColor(90, 90, 90));
        flat.save(Path(0));
        QImage logo(side, side, QImage::Format_RGB32);
        logo.fill(QColor(0x20, 0x60, 0xC0));
        {
            QPainter painter(&logo);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF, 0xD0, 0x00));
            painter.drawEllipse(QPoint(side / 2, side / 2), side / 3, side / 3);
        }
        logo.save(Path(1));
        NoisePicture(side, 5).save(Path(2));
    }
};

LargestPictures& TheLargestPictures() {
    static LargestPictures pictures;
    return pictures;
}

// Pointing at a new block of an 8192 x 8192 picture, with the mouse over the
// ECB picture: the window names the block and marks it and its equals
// (state.range(0): flat, logo, noise); with state.range(1) the window's
// pictures are drawn again as well. Two blocks of the same kind in turn,
// so that every step points at another block; with state.range(2), on the
// logo, its ground and its disc in turn, so that every step points at
// another set of equal blocks.
void BM_PointAtTheLargestPicture(benchmark::State& state) {
    const LargestPictures& pictures = TheLargestPictures();
    ShownPictureWindow window;
    TPictureForm& form = window.Form;
    form.OpenFile(pictures.Path(static_cast<int>(state.range(0))));
    if (form.Current()->Original().width() != 8192) {
        state.SkipWithError("the picture did not open");
        return;
    }
    auto* ecb = form.findChild<PictureView*>(QStringLiteral("View2"));
    const bool draw = state.range(1) != 0;
    const QList<PictureView*> views = form.findChildren<PictureView*>();
    for (PictureView* view : views)
        view->repaint();
    // Near the top left corner, on the ground of every kind.
    const bool across = state.range(2) != 0;
    const QPoint pixels[] = {ecb->PositionOf({400, 300}),
                             ecb->PositionOf(across ? QPoint(4096, 4096) : QPoint(900, 600))};
    int turn = 0;
    for (auto _ : state) {
        const QPoint at = pixels[turn++ % 2];
        QMouseEvent move(QEvent::MouseMove, at, ecb->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(ecb, &move);
        if (draw)
            for (PictureView* view : views)
                view->repaint();
    }
}

// Opening an 8192 x 8192 picture in the window until its pictures are
// drawn (state.range(0): flat, logo, noise).
void BM_WindowOpensTheLargestPicture(benchmark::State& state) {
    const LargestPictures& pictures = TheLargestPictures();
    ShownPictureWindow window;
    TPictureForm& form = window.Form;
    for (auto _ : state) {
        form.OpenFile(pictures.Path(static_cast<int>(state.range(0))));
        for (PictureView* view : form.findChildren<PictureView*>())
            view->repaint();
        if (form.Current()->Original().width() != 8192)
            state.SkipWithError("the picture did not open");
    }
}

} // namespace

BENCHMARK(BM_PictureEncrypt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PictureECB)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PictureModeEncipher)
    ->DenseRange(0, static_cast<int>(PictureModes().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK(BM_PictureCBCDecrypt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CommandLineBesideConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WindowOpensPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WindowOpensTheLargestPicture)
    ->ArgName("kind")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PointAtTheLargestPicture)
    ->ArgNames({"kind", "draw", "across"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0}})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1);

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
