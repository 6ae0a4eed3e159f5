#include "text/Sampling.h"
#include "tests/QtWarnings.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The share of horizontally neighbouring pixels that differ.
double DifferingNeighbours(const QImage& image) {
    qint64 differ = 0, pairs = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x, ++pairs)
            differ += image.pixel(x, y) != image.pixel(x - 1, y);
    return pairs == 0 ? 0 : double(differ) / double(pairs);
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

QTEST_MAIN(SamplingTest)
#include "SamplingTest.moc"
