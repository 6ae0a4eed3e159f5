#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/QtWarnings.h"
#include "text/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Key = QStringLiteral("000102030405060708090a0b0c0d0e0f");

struct Run {
    int Status = -1;
    QString Out, Err;
};

// The program itself, started as a user would start it, with env changed.
Run Kolvane(const QStringList& arguments, const QStringList& unset = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unset)
        env.remove(name);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KOLVANE_PROGRAM), arguments);
    if (!process.waitForFinished(60000))
        qWarning("kolvane did not finish");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// kolvane --bild, run as a program.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FailOnEveryWarning(); }
    void writesThePicturesOfTheWindow();
    void aRandomKeyWithoutOne();
    void usageErrors_data();
    void usageErrors();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void helpAndVersionInGerman();
    void withoutADisplayItSaysSo();

private:
    QTemporaryDir dir;
    QString input;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

void CommandLineTest::initTestCase() {
    QImage picture(31, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x)
            picture.setPixel(x, y, x < 15 ? 0xFF2040A0 : qRgba(x * 8, y * 20, 7, 200));
    input = path("eingabe.png");
    QVERIFY(picture.save(input));
}

void CommandLineTest::writesThePicturesOfTheWindow() {
    const Run run =
        Kolvane({QStringLiteral("--bild"), input, QStringLiteral("--ecb"), path("e.png"),
                 QStringLiteral("--cbc"), path("c.png"), QStringLiteral("--schluessel"), Key});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Err, QString());
    QVERIFY(!run.Out.contains(Key, Qt::CaseInsensitive));

    // The window's bytes for the same key and the vector in the file.
    IDEAKey key;
    QVERIFY(BytesFromHex(Key, key.UserKey, 16));
    key.ExpandKey();
    IDEAEngine engine(&key);
    QImageReader cbc(path("c.png"));
    CBCVector iv;
    QVERIFY(BytesFromHex(cbc.text(QStringLiteral("IV")), iv.Bytes, 8));
    const PicturePass expected(engine, QImage(input), iv);
    QCOMPARE(cbc.read().convertToFormat(QImage::Format_RGBX8888), expected.CBCPicture());
    QCOMPARE(QImage(path("e.png")).convertToFormat(QImage::Format_RGBX8888), expected.ECBPicture());

    // The same key gives the same ECB file; the CBC one has a new vector.
    const QByteArray ecbFile = Contents(path("e.png"));
    QCOMPARE(Kolvane({QStringLiteral("--bild=") + input, QStringLiteral("--ecb"), path("e.png"),
                      QStringLiteral("--cbc"), path("c2.png"), QStringLiteral("--schluessel"),
                      Key.toUpper()})
                 .Status,
             0);
    QCOMPARE(Contents(path("e.png")), ecbFile);
    QVERIFY(QImageReader(path("c2.png")).text(QStringLiteral("IV")) !=
            QImageReader(path("c.png")).text(QStringLiteral("IV")));
    QVERIFY(QFile::remove(path("e.png")) && QFile::remove(path("c.png")) &&
            QFile::remove(path("c2.png")));
}

void CommandLineTest::aRandomKeyWithoutOne() {
    QCOMPARE(
        Kolvane({QStringLiteral("--bild"), input, QStringLiteral("--ecb"), path("r1.png")}).Status,
        0);
    QCOMPARE(
        Kolvane({QStringLiteral("--bild"), input, QStringLiteral("--ecb"), path("r2.png")}).Status,
        0);
    QVERIFY(Contents(path("r1.png")) != Contents(path("r2.png")));
    QCOMPARE(QImage(path("r1.png")).size(), QSize(31, 9));
    QVERIFY(QFile::remove(path("r1.png")) && QFile::remove(path("r2.png")));
}

void CommandLineTest::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QString out = dir.filePath(QStringLiteral("aus.png"));
    QTest::newRow("no value") << QStringList{QStringLiteral("--bild")} << "fehlt der Wert";
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bild"), input, QStringLiteral("--ecb"), out,
                       QStringLiteral("--farbe")}
        << "Unbekannte Option";
    QTest::newRow("no --bild") << QStringList{QStringLiteral("--ecb"), out} << "--bild fehlt";
    QTest::newRow("nothing to write") << QStringList{QStringLiteral("--bild"), input} << "--ecb";
    QTest::newRow("one file for both")
        << QStringList{QStringLiteral("--bild"), input, QStringLiteral("--ecb"), out,
                       QStringLiteral("--cbc"),  out}
        << "dieselbe Datei";
    QTest::newRow("a stray argument")
        << QStringList{QStringLiteral("--bild"), input, QStringLiteral("--ecb"), out, out}
        << "Unerwartetes Argument";
    QTest::newRow("--bild twice") << QStringList{QStringLiteral("--bild"), input,
                                                 QStringLiteral("--bild"), input,
                                                 QStringLiteral("--ecb"),  out}
                                  << "mehrfach";
    for (const char* key : {"0001020304050607", "000102030405060708090a0b0c0d0e0f00",
                            "000102030405060708090a0b0c0d0e0g", "geheimer Schl\xC3\xBCssel!!"})
        QTest::newRow(key) << QStringList{QStringLiteral("--bild"),       input,
                                          QStringLiteral("--ecb"),        out,
                                          QStringLiteral("--schluessel"), QString::fromUtf8(key)}
                           << "32 Hex-Ziffern";
}

void CommandLineTest::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const QStringList before = files();
    const Run run = Kolvane(arguments);
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
    QVERIFY(run.Err.contains(QStringLiteral("Aufruf: kolvane --bild EINGABE")));
    QCOMPARE(files(), before);
    // A key on the command line is a secret: never repeated.
    const qsizetype key = arguments.indexOf(QStringLiteral("--schluessel"));
    if (key >= 0)
        QVERIFY(!run.Err.contains(arguments[key + 1]));
}

void CommandLineTest::badInputWritesNothing_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("says");
    const QByteArray png = Contents(input);
    QTest::newRow("text") << QByteArray("kein Bild\n") << "kein Bild";
    QTest::newRow("empty") << QByteArray() << "leer";
    QTest::newRow("truncated") << png.left(png.size() - 30) << "unvollst";
}

void CommandLineTest::badInputWritesNothing() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, says);
    const QString bad = path("kaputt.png");
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    const QStringList before = files();
    const Run run = Kolvane({QStringLiteral("--bild"), bad, QStringLiteral("--ecb"), path("e.png"),
                             QStringLiteral("--cbc"), path("c.png")});
    QCOMPARE(run.Status, 1);
    // libpng may say first, in English, what it found.
    QVERIFY2(run.Err.contains(QStringLiteral("kolvane: \u201Ekaputt.png\u201C: ")),
             qPrintable(run.Err));
    QVERIFY(run.Err.contains(says));
    QCOMPARE(files(), before);
    QVERIFY(QFile::remove(bad));

    // Where one of the two cannot be written, neither is left.
    const Run unwritable = Kolvane({QStringLiteral("--bild"), input, QStringLiteral("--ecb"),
                                    path("e.png"), QStringLiteral("--cbc"), path("fehlt/c.png")});
    QCOMPARE(unwritable.Status, 1);
    QVERIFY(unwritable.Err.contains(QStringLiteral("Nichts geschrieben")));
    QCOMPARE(files(), QStringList{QStringLiteral("eingabe.png")});
    QCOMPARE(Kolvane({QStringLiteral("--bild"), path("fehlt.png"), QStringLiteral("--ecb"),
                      path("e.png")})
                 .Status,
             1);
}

void CommandLineTest::helpAndVersionInGerman() {
    const Run help = Kolvane({QStringLiteral("--help")});
    QCOMPARE(help.Status, 0);
    for (const char* says : {"--bild <EINGABE>", "--ecb <AUSGABE.png>", "--cbc <AUSGABE.png>",
                             "--schluessel <HEX32>", "Zeigt diese Hilfe", "Exit-Status: 0"})
        QVERIFY2(help.Out.contains(QString::fromUtf8(says)), says);
    const Run version = Kolvane({QStringLiteral("--version")});
    QCOMPARE(version.Status, 0);
    QCOMPARE(version.Out,
             QStringLiteral("Tambrel - Kolvane %1\n").arg(QStringLiteral(KOLVANE_VERSION)));
}

void CommandLineTest::withoutADisplayItSaysSo() {
    const Run run = Kolvane({}, {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                 QStringLiteral("QT_QPA_PLATFORM")});
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.startsWith(QStringLiteral("kolvane: Keine grafische Anzeige gefunden")),
             qPrintable(run.Err));
    QVERIFY(!run.Err.contains(QStringLiteral("platform plugin")));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
