#include "text/MarkColours.h"
#include "tests/QtWarnings.h"

#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(QColor)

// The colours of the block marks, derived from a scheme's background and text.
class MarkColoursTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void contrastAndDistanceOfKnownColours();
    void everyMarkIsReadableAndTheTintsDistinct_data();
    void everyMarkIsReadableAndTheTintsDistinct();
    void theHexTextIsBlackOnlyOnALightFace();
    void warningsAreRedAndReadableOnEveryWindow();
};

void MarkColoursTest::contrastAndDistanceOfKnownColours() {
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
    QCOMPARE(ContrastRatio(QColor(0x76, 0x76, 0x76), QColor(0x76, 0x76, 0x76)), 1.0);
    // The grey that just passes on white, and the one just lighter that fails.
    QVERIFY(ContrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) >= ReadableContrast);
    QVERIFY(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white) < ReadableContrast);
    QVERIFY(qAbs(ColourDistance(Qt::black, Qt::white) - 1.0) < 1e-3);
    QCOMPARE(ColourDistance(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 0.0);
    // Equal steps of sRGB are not equal steps to the eye: red to orange looks
    // further than two blues that differ as much.
    QVERIFY(ColourDistance(QColor(255, 0, 0), QColor(255, 128, 0)) >
            ColourDistance(QColor(0, 0, 255), QColor(0, 64, 255)));
}

void MarkColoursTest::everyMarkIsReadableAndTheTintsDistinct_data() {
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("expectedText");
    // Whether the tints can be told apart; on a face of middle grey they
    // are only readable.
    QTest::addColumn<bool>("distinct");
    const QColor black(Qt::black), white(Qt::white);
    QTest::newRow("light button face") << QColor(0xEF, 0xEF, 0xEF) << black << black << true;
    QTest::newRow("white base") << white << black << black << true;
    QTest::newRow("Windows button face")
        << QColor(0xF0, 0xF0, 0xF0) << QColor(0x00, 0x00, 0x00) << black << true;
    QTest::newRow("dark grey") << QColor(0x35, 0x35, 0x35) << white << white << true;
    QTest::newRow("dark blue-grey")
        << QColor(0x31, 0x36, 0x3B) << QColor(0xEF, 0xF0, 0xF1) << QColor(0xEF, 0xF0, 0xF1) << true;
    QTest::newRow("nearly black") << QColor(0x24, 0x24, 0x24) << white << white << true;
    QTest::newRow("black") << black << QColor(0xD0, 0xD0, 0xD0) << QColor(0xD0, 0xD0, 0xD0) << true;
    // Black text on a dark face is unreadable: the marks write white.
    QTest::newRow("black on dark grey") << QColor(0x35, 0x35, 0x35) << black << white << true;
    QTest::newRow("grey on grey") << QColor(0xA0, 0xA0, 0xA0) << QColor(0x90, 0x90, 0x90) << black
                                  << false;
}

void MarkColoursTest::everyMarkIsReadableAndTheTintsDistinct() {
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(QColor, expectedText);
    QFETCH(bool, distinct);
    const MarkColours colours(background, text);
    QCOMPARE(colours.Text(), expectedText);

    const auto readable = [](const QColor& on, const QColor& writing) {
        if (ContrastRatio(on, writing) >= ReadableContrast)
            return true;
        qInfo("%s on %s: contrast %.2f", qPrintable(writing.name()), qPrintable(on.name()),
              ContrastRatio(on, writing));
        return false;
    };
    QVERIFY(readable(colours.Light(), colours.LightText()));
    QVERIFY(readable(colours.Shaded(colours.Light()), colours.LightText()));
    // Each set's tint and its shade, and what else a block can lie on.
    std::vector<std::vector<QColor>> faces;
    for (int set = 0; set < DistinctTints; ++set) {
        const QColor tint = colours.Tint(set);
        QCOMPARE(colours.Tint(set + DistinctTints), tint);
        QVERIFY(readable(tint, colours.Text()));
        QVERIFY(readable(colours.Shaded(tint), colours.Text()));
        // Every other block visibly different, and still nearer its own
        // tint than another set's.
        QVERIFY(ColourDistance(tint, colours.Shaded(tint)) > 0.03);
        faces.push_back({tint, colours.Shaded(tint)});
    }
    if (!distinct)
        return;
    faces.push_back({background, colours.Shaded(background)});
    faces.push_back({colours.Light(), colours.Shaded(colours.Light())});
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t j = i + 1; j < faces.size(); ++j)
            for (const QColor& x : faces[i])
                for (const QColor& y : faces[j])
                    QVERIFY2(ColourDistance(x, y) >= DistinctDistance,
                             qPrintable(QStringLiteral("%1 (%2) and %3 (%4): %5")
                                            .arg(x.name())
                                            .arg(i)
                                            .arg(y.name())
                                            .arg(j)
                                            .arg(ColourDistance(x, y))));
    // The line between two blocks stands out from every face it divides.
    for (const auto& pair : faces)
        for (const QColor& face : pair)
            QVERIFY2(ColourDistance(colours.Boundary(), face) >= BoundaryDistance,
                     qPrintable(QStringLiteral("boundary %1 on %2: %3")
                                    .arg(colours.Boundary().name(), face.name())
                                    .arg(ColourDistance(colours.Boundary(), face))));
    // It lies beyond the faces toward the text, not between the background
    // and the tints, where on black it would stand out in OKLab only.
    for (const auto& pair : faces)
        for (const QColor& face : pair)
            if (face != colours.Light() && face != colours.Shaded(colours.Light()))
                QVERIFY2(ContrastRatio(colours.Boundary(), colours.Text()) <
                             ContrastRatio(face, colours.Text()),
                         qPrintable(face.name()));
    // Sets that follow each other are far apart, not neighbours in hue.
    for (int set = 0; set + 1 < DistinctTints; ++set)
        QVERIFY(ColourDistance(colours.Tint(set), colours.Tint(set + 1)) > 2 * DistinctDistance);
}

void MarkColoursTest::theHexTextIsBlackOnlyOnALightFace() {
    const QColor light(0xEF, 0xEF, 0xEF), dark(0x35, 0x35, 0x35), white(Qt::white);
    QCOMPARE(HexTextColour(light, QColor(0x20, 0x20, 0x20)), QColor(Qt::black));
    QCOMPARE(HexTextColour(dark, white), white);
    // A face of middle grey still takes black, which reads on it.
    QCOMPARE(HexTextColour(QColor(0x90, 0x90, 0x90), white), QColor(Qt::black));
}

void MarkColoursTest::warningsAreRedAndReadableOnEveryWindow() {
    // As designed on a light window; lighter, still red, on a dark one.
    QCOMPARE(WarningTextColour(QColor(0xEF, 0xEF, 0xEF)), QColor(0xB0, 0x00, 0x00));
    for (const QColor& window :
         {QColor(Qt::white), QColor(0xEF, 0xEF, 0xEF), QColor(0x80, 0x80, 0x80),
          QColor(0x35, 0x35, 0x35), QColor(0x24, 0x1F, 0x31), QColor(Qt::black)}) {
        const QColor warning = WarningTextColour(window);
        QVERIFY2(ContrastRatio(warning, window) >= ReadableContrast, qPrintable(window.name()));
        QVERIFY2(warning.red() > 2 * std::max(warning.green(), warning.blue()),
                 qPrintable(warning.name()));
    }
}

QTEST_APPLESS_MAIN(MarkColoursTest)
#include "MarkColoursTest.moc"
