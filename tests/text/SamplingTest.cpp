#include "text/Sampling.h"
#include "tests/QtWarnings.h"

#include <QRandomGenerator>
#include <QTest>

#include <QTest>
#include <optional>
#include <utility>

namespace {

// The share of horizontally neighbouring pixels that differ.
double DifferingNeighbours(const QImage& image) {
    qint64 differ = 0, pairs = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x, ++pairs)
            differ += image.pixel(x, y) != image.pixel(x - 1, y);
    return pairs == 0 ? 0 : double(differ) / double(pairs);
}

// A ciphertext of the blocks of a picture of size: the blocks for which
// inSet is true all alike, every other one of its own.
template <class InSet> QByteArray SetCipher(QSize size, InSet inSet) {
    const qint64 blocks = (qint64{size.width()} * size.height() + 1) / 2;
    QByteArray cipher;
    for (qint64 b = 0; b < blocks; ++b) {
        const qint64 value = inSet(b) ? -1 : b;
        cipher.append(reinterpret_cast<const char*>(&value), 8);
    }
    return cipher;
}

// The screen pixels a picture pixel covers along an axis, as the window's
// drawing and pointing place it, at least one.
std::pair<int, int> Covers(int p, int n, int m) {
    const int first = std::min(ScreenCoordinate(p, n, m), n - 1);
    return {first, std::max(first + 1, std::min(ScreenCoordinate(p + 1, n, m), n))};
}

QImage Noise(QSize size) {
    QImage noise(size, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    return noise;
}

} // namespace

// Pictures drawn larger and smaller than they are, as the picture window
// draws them.
class SamplingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void everyScreenPixelIsAPicturePixel_data();
    void everyScreenPixelIsAPicturePixel();
    void noiseStaysNoiseWhenReduced();
    void outlinesCoverTheBlocksOfTheirSet_data();
    void outlinesCoverTheBlocksOfTheirSet();
    void outlinesOfLargeBlocksEdgeEachBlock();
};

void SamplingTest::everyScreenPixelIsAPicturePixel_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("reduced") << QSize(4000, 3000) << QSize(320, 240);
    QTest::newRow("reduced by an odd ratio") << QSize(1001, 7) << QSize(333, 3);
    QTest::newRow("enlarged") << QSize(9, 5) << QSize(300, 170);
    QTest::newRow("as it is") << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(50, 50);
}

void SamplingTest::everyScreenPixelIsAPicturePixel() {
    QFETCH(QSize, picture);
    QFETCH(QSize, screen);
    const QImage source = Noise(picture);
    const QImage drawn = Sampled(source, screen);
    QCOMPARE(drawn.size(), screen);
    for (int y = 0; y < screen.height(); y += 7)
        for (int x = 0; x < screen.width(); x += 5) {
            const int px = PictureCoordinate(x, screen.width(), picture.width());
            const int py = PictureCoordinate(y, screen.height(), picture.height());
            QCOMPARE(drawn.pixel(x, y), source.pixel(px, py));
            // Where the pointing finds a picture pixel, the drawing begins it.
            QVERIFY(ScreenCoordinate(px, screen.width(), picture.width()) <= x);
        }
}

void SamplingTest::noiseStaysNoiseWhenReduced() {
    // A CBC picture of 4000 x 3000 in a panel of 320 x 240: as noisy as the
    // picture itself, not averaged to flat grey.
    const QImage noise = Noise({4000, 3000});
    QVERIFY(DifferingNeighbours(Sampled(noise, {320, 240})) > 0.99);
    // A flat picture stays flat.
    QImage flat(4000, 3000, QImage::Format_ARGB32);
    flat.fill(qRgb(0x80, 0x80, 0x80));
    QCOMPARE(DifferingNeighbours(Sampled(flat, {320, 240})), 0.0);
}

void SamplingTest::outlinesCoverTheBlocksOfTheirSet_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("share"); // of the blocks in the set, in percent
    // A set smaller than the screen is drawn block by block, a larger one
    // screen pixel by screen pixel: both the same.
    QTest::newRow("reduced, a few blocks") << QSize(333, 77) << QSize(50, 20) << 1;
    QTest::newRow("reduced, many blocks") << QSize(333, 77) << QSize(50, 20) << 40;
    QTest::newRow("reduced, nearly all") << QSize(333, 77) << QSize(50, 20) << 99;
    QTest::newRow("enlarged, many blocks") << QSize(33, 7) << QSize(100, 50) << 60;
    QTest::newRow("as it is") << QSize(31, 9) << QSize(31, 9) << 50;
    QTest::newRow("odd width, reduced across only") << QSize(301, 5) << QSize(40, 60) << 30;
    QTest::newRow("reduced across, enlarged down, many blocks")
        << QSize(2001, 3) << QSize(30, 20) << 90;
    // Enough blocks for the screen's rows to be shared among threads.
    QTest::newRow("large, on several threads") << QSize(4097, 1030) << QSize(61, 47) << 70;
}

void SamplingTest::outlinesCoverTheBlocksOfTheirSet() {
    QFETCH(QSize, picture);
    QFETCH(QSize, screen);
    QFETCH(int, share);
    const qint64 except = 3;
    const auto inSet = [share](qint64 b) {
        return b == except ||
               static_cast<quint64>(b) * 2654435761u % 100 < static_cast<quint64>(share);
    };
    const PassBlocks blocks(SetCipher(picture, inSet),
                            qint64{picture.width()} * picture.height() * 4, std::nullopt);
    const int set = blocks.SetOf(except);
    QVERIFY(set >= 0);
    const QImage covered = CoveredBlocks(picture, screen, blocks, set, except, false);
    QCOMPARE(covered.size(), screen);

    // Every pixel of every block of the set covers its screen pixels; except
    // among them only where the set is drawn whole, a set larger than the
    // screen's pixels.
    const bool whole = blocks.SetSize(set) > qint64{screen.width()} * screen.height();
    QCOMPARE(CoversWholeSet(blocks.SetSize(set), screen, false), whole);
    QVERIFY(!CoversWholeSet(blocks.SetSize(set), screen, true));
    QImage expected(screen, QImage::Format_Grayscale8);
    expected.fill(0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const qint64 b = (qint64{y} * picture.width() + x) / 2;
            if ((b == except && !whole) || !inSet(b))
                continue;
            const auto [left, right] = Covers(x, screen.width(), picture.width());
            const auto [top, bottom] = Covers(y, screen.height(), picture.height());
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    expected.scanLine(sy)[sx] = 1;
        }
    QCOMPARE(covered, expected);
}

void SamplingTest::outlinesOfLargeBlocksEdgeEachBlock() {
    // 10 x 3 pixels five times enlarged: blocks 0 and 1 of the first row
    // side by side, each a rectangle of 10 x 5 with its own edge.
    const PassBlocks blocks(SetCipher({10, 3}, [](qint64 b) { return b <= 2 || b == 7; }), 120,
                            std::nullopt);
    const QImage covered = CoveredBlocks({10, 3}, {50, 15}, blocks, 0, 2, true);
    const auto at = [&](int x, int y) { return int(covered.constScanLine(y)[x]); };
    for (int x = 0; x < 20; ++x) {
        QCOMPARE(at(x, 0), 2);
        QCOMPARE(at(x, 4), 2);
    }
    QCOMPARE(at(0, 2), 2);
    QCOMPARE(at(9, 2), 2);
    QCOMPARE(at(10, 2), 2);
    QCOMPARE(at(5, 2), 1);
    QCOMPARE(at(15, 2), 1);
    // Block 2, the one pointed at, is not outlined; block 7 on the second row is.
    QCOMPARE(at(22, 2), 0);
    QCOMPARE(at(25, 7), 1);
    QCOMPARE(at(20, 5), 2);
    // No set, nothing.
    const QImage none = CoveredBlocks({10, 3}, {50, 15}, blocks, -1, 2, true);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 50; ++x)
            QCOMPARE(int(none.constScanLine(y)[x]), 0);
}

QTEST_MAIN(SamplingTest)
#include "SamplingTest.moc"
