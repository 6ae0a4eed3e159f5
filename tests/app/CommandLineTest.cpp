/*
 * Runs the real program in child processes and judges it by its exit status, its two output
 * streams and what it leaves in a folder. Kolvane() carries one process from start to end and
 * returns a Run, while Start holds what differs from a plain call. initTestCase() must come first,
 * since it makes the small picture, the noise picture and the time measurement that later tests
 * share. Tests with a _data function take their cases from its rows, and most compare a folder
 * listing from before the call with one from after it. The tests share one temporary folder, so
 * those that write pictures there remove them again.
 */
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/ModeNamed.h"
#include "tests/NoisePicture.h"
#include "tests/QtWarnings.h"
#include "text/PictureFiles.h"
#include "text/PicturePass.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

namespace {

const QString Key = QStringLiteral("000102030405060708090a0b0c0d0e0f");

struct Run {
    int Status = -1; // -1 for a program ended by a signal
    QString Out, Err;
    int Signal = 0;
};

// How a test starts the program: its environment, limits, input and a
// signal sent after some time.
struct Start {
    // Taken out of a copy of the test's own environment; the remaining variables are inherited.
    QStringList Unset;
    QByteArray Input;
    // Runs in the child between fork and exec, so limits set here bind the program and not the
    // test.
    std::function<void()> InChild;
    // A negative value sends no signal.
    int SignalAfterMs = -1;
    // Has to be opened with O_NONBLOCK, because the polling loop reads until nothing is left and
    // would otherwise hang in read().
    int FifoToRead = -1; // a FIFO's read end, drained while the program runs
    // Must point to a live array whenever FifoToRead is set. The caller owns it.
    QByteArray* Drained = nullptr;
};

// The program itself, started as a user would start it.
Run Kolvane(const QStringList& arguments, const Start& how = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : how.Unset)
        env.remove(name);
    process.setProcessEnvironment(env);
    if (how.InChild)
        process.setChildProcessModifier(how.InChild);
    process.start(QStringLiteral(KOLVANE_PROGRAM), arguments);
    process.write(how.Input);
    // The channel closes once the buffered input is written. A program reading its standard input
    // then meets the end of the file, even with empty Input, instead of waiting.
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    bool signalled = false;
    // Each wait lasts at most 5 ms, which makes this a polling loop. The wait also collects the
    // program's output, so a full pipe does not block it.
    while (!process.waitForFinished(5)) {
        if (how.FifoToRead >= 0) {
            char buffer[65536];
            // An empty FIFO gives -1 and one without a writer gives 0. Both end only this inner
            // loop, and the next round tries again. Without the draining, a program writing more
            // than the FIFO holds would block.
            for (ssize_t n; (n = ::read(how.FifoToRead, buffer, sizeof buffer)) > 0;)
                how.Drained->append(buffer, n);
        }
        if (!signalled && how.SignalAfterMs >= 0 && clock.elapsed() >= how.SignalAfterMs) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            signalled = true;
        }
        // A hanging program is killed and waited for, so that the outputs below are complete. Such
        // a run comes back with Status -1 and the signal SIGKILL.
        if (clock.elapsed() > 30000) {
            qWarning("kolvane did not finish within 30 s");
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    Run run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
    // On Unix QProcess hands over the signal's number as the exit code of a crashed process, so it
    // goes into Signal and not into Status.
    if (process.exitStatus() == QProcess::CrashExit)
        run.Signal = process.exitCode();
    return run;
}

Run Kolvane(const QStringList& arguments, const QStringList& unset) {
    Start how;
    how.Unset = unset;
    return Kolvane(arguments, how);
}

// QT_QPA_PLATFORM goes too, since a value such as offscreen would let a window program start
// without any display.
const QStringList NoDisplay = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")};

// What a folder holds: each entry's kind and contents (a link's target),
// hidden ones too, so that a temporary file left behind shows.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> seen;
    // QDir::System brings in FIFOs, device nodes and links to nothing, which QDir would otherwise
    // leave out.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot)) {
        QByteArray what;
        // Links come first, because isDir() and isFile() follow them and would report the target
        // instead.
        if (entry.isSymLink()) {
            what = "link " + entry.symLinkTarget().toUtf8();
        } else if (entry.isDir()) {
            what = "folder";
        } else if (entry.isFile()) {
            QFile file(entry.filePath());
            what = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable";
        } else {
            // FIFOs and devices are not opened: a FIFO could block the test and a device may have
            // no end.
            what = "special";
        }
        seen.insert(entry.fileName(), what);
    }
    return seen;
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// kolvane with arguments, run as a program.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, init() before each test function and each
    // data row, and cleanupTestCase() at the end.
    void initTestCase();
    void init() { FailOnEveryWarning(); }
    void writesThePicturesOfTheWindow();
    void aRandomKeyWithoutOne();
    void theKeyFromStandardInputAndNotInTheArguments();
    void usageErrors_data();
    void usageErrors();
    void badInputWritesNothing_data();
    void badInputWritesNothing();
    void outputs_data();
    void outputs();
    void outOfMemoryIsAMessage_data();
    void outOfMemoryIsAMessage();
    void helpAndVersionInGerman();
    void withoutADisplayItSaysSo();
    // The noise picture lies outside dir, so removing the temporary folder would not take it
    // along.
    void cleanupTestCase() { QFile::remove(noise); }

private:
    QTemporaryDir dir;
    QString input;
    QString noise;   // a picture of 2048 x 2048 pixels of noise
    int noiseMs = 0; // how long the program takes to write its two pictures
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Sorted by name, so two listings are equal exactly when the names are; contents are not
    // looked at.
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

void CommandLineTest::initTestCase() {
    // The left 15 columns are one flat opaque colour, the rest varies and is partly transparent.
    // The largest components are 30 * 8 = 240 and 8 * 20 = 160, so none leaves the range of a
    // byte.
    QImage picture(31, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 31; ++x)
            picture.setPixel(x, y, x < 15 ? 0xFF2040A0 : qRgba(x * 8, y * 20, 7, 200));
    input = path("eingabe.png");
    QVERIFY(picture.save(input));

    // The process ID in the name keeps test programs running at the same time apart.
    noise =
        QDir(QDir::tempPath()).filePath(QStringLiteral("kolvane-rauschen-%1.png").arg(getpid()));
    // Noise hardly compresses, which makes for a large file and a run long enough to be observed
    // and interrupted.
    QVERIFY(NoisePicture(2048, 1).save(noise));
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir out;
    QCOMPARE(Kolvane({QStringLiteral("--bild"), noise, QStringLiteral("--ecb"),
                      out.filePath(QStringLiteral("e.png")), QStringLiteral("--cbc"),
                      out.filePath(QStringLiteral("c.png"))})
                 .Status,
             0);
    // Covers the whole run, process start included. outputs() takes percentages of it to place its
    // signals.
    noiseMs = static_cast<int>(clock.elapsed());
}

// Lets the program write a file for every mode, then computes the same pictures in this process
// and compares the pixels. The program picks the vector itself, so it has to be read back from the
// CBC file before the expected pictures can be made.
void CommandLineTest::writesThePicturesOfTheWindow() {
    // Every mode's option, each with a file of the mode's name.
    QStringList call{QStringLiteral("--bild"), input};
    // ModeOption() gives the name without dashes: "ecb" becomes the option --ecb and the file
    // ecb.png.
    for (const PictureMode& mode : PictureModes())
        call << QStringLiteral("--") + ModeOption(mode) << dir.filePath(ModeOption(mode) + ".png");
    const Run run = Kolvane(call + QStringList{QStringLiteral("--schluessel"), Key});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Err, QString());
    // Compared without regard to case, since hex digits could be printed either way.
    QVERIFY(!run.Out.contains(Key, Qt::CaseInsensitive));

    // The window's bytes for the same key and the vector in the files.
    IDEAKey key;
    // 32 hex digits fill the 16 bytes. This has to come before ExpandKey(), which derives the
    // subkeys from them.
    QVERIFY(BytesFromHex(Key, key.UserKey, 16));
    key.ExpandKey();
    IDEAEngine engine(&key);
    QImageReader cbc(path("cbc.png"));
    InitVector iv;
    // The vector is one cipher block, 8 bytes or 16 hex digits.
    QVERIFY(BytesFromHex(cbc.text(QStringLiteral("IV")), iv.Bytes, 8));
    const PicturePass expected(engine, QImage(input), iv);
    // The index m serves both lists: picture m of the pass belongs to mode m of the table.
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const QString file = dir.filePath(ModeOption(PictureModes()[m]) + ".png");
        QImageReader written(file);
        // A mode that takes no vector must not carry the text at all; a missing text compares
        // equal to the empty string.
        QCOMPARE(written.text(QStringLiteral("IV")),
                 PictureModes()[m].TakesVector ? VectorHex(iv) : QString());
        // QImage compares equal only within one format, and the PNG reader chooses its own, hence
        // the conversion.
        QCOMPARE(written.read().convertToFormat(QImage::Format_RGBX8888), expected.Picture(m));
        // The ECB and CBC files are kept for the second call below.
        if (m != ModeNamed("ECB") && m != ModeNamed("CBC"))
            QVERIFY(QFile::remove(file));
    }
    QVERIFY(QFile::rename(path("ecb.png"), path("e.png")) &&
            QFile::rename(path("cbc.png"), path("c.png")));

    // The same key gives the same ECB file; the CBC one has a new vector.
    const QByteArray ecbFile = Contents(path("e.png"));
    // The call differs from the first in form only: the value is joined with an equals sign, the
    // key is in upper case, and e.png already exists and is replaced.
    QCOMPARE(Kolvane({QStringLiteral("--bild=") + input, QStringLiteral("--ecb"), path("e.png"),
                      QStringLiteral("--cbc"), path("c2.png"), QStringLiteral("--schluessel"),
                      Key.toUpper()})
                 .Status,
             0);
    // Equal down to the last byte, so the file may hold nothing that changes from run to run, such
    // as a time.
    QCOMPARE(Contents(path("e.png")), ecbFile);
    QVERIFY(QImageReader(path("c2.png")).text(QStringLiteral("IV")) !=
            QImageReader(path("c.png")).text(QStringLiteral("IV")));
    QVERIFY(QFile::remove(path("e.png")) && QFile::remove(path("c.png")) &&
            QFile::remove(path("c2.png")));
}

// ECB takes no vector and the input is the same, so two different files can only come from two
// different keys.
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

void CommandLineTest::theKeyFromStandardInputAndNotInTheArguments() {
    // The large picture keeps the program running long enough for its arguments to be read
    // meanwhile.
    const QStringList call = {QStringLiteral("--bild"), noise, QStringLiteral("--ecb"),
                              path("k1.png")};
    Start how;
    // The newline ends the line as typed input would, and must not count as part of the key.
    how.Input = Key.toUtf8() + "\n";
    QCOMPARE(Kolvane(call + QStringList{QStringLiteral("--schluessel"), QStringLiteral("-")}, how)
                 .Status,
             0);
    const QStringList second = {QStringLiteral("--bild"), noise, QStringLiteral("--ecb"),
                                path("k2.png"), QStringLiteral("--schluessel=") + Key};
    // Every user may read the arguments while the program runs: the key leaves them.
    QProcess process;
    // Started directly, because Kolvane() returns only after the end, when there are no arguments
    // left to look at.
    process.start(QStringLiteral(KOLVANE_PROGRAM), second);
    QVERIFY(process.waitForStarted());
    const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(process.processId());
    // Read as another process reads it, until the key is seen gone. Right
    // after the start the file may still be empty, while the program is
    // being loaded; after the end it stays empty.
    bool hidden = false;
    QElapsedTimer clock;
    clock.start();
    while (!hidden && clock.elapsed() < 20000) {
        const QByteArray seen = Contents(cmdline);
        // An empty file lacks the key too, so the key counts as hidden only if another argument,
        // --bild, is still visible.
        hidden = seen.contains("--bild") && !seen.contains(Key.toLatin1());
        QThread::msleep(1);
    }
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(hidden, "the key stayed in the arguments");
    // Equal files show that both ways of passing the key yield the same 16 bytes.
    QCOMPARE(Contents(path("k1.png")), Contents(path("k2.png")));
    // Four digits instead of 32. The message has to name standard input as the place the key came
    // from.
    how.Input = "0001\n";
    const Run shortKey =
        Kolvane(call + QStringList{QStringLiteral("--schluessel"), QStringLiteral("-")}, how);
    QCOMPARE(shortKey.Status, 2);
    QVERIFY(shortKey.Err.contains(QStringLiteral("Standardeingabe")));
    QVERIFY(QFile::remove(path("k1.png")) && QFile::remove(path("k2.png")));
}

// Each row is a complete argument list and a piece of the message expected on standard error.
void CommandLineTest::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QString out = dir.filePath(QStringLiteral("aus.png"));
    // The first two rows hold nothing but the mistake. They must be refused as command lines,
    // whereas a call without any arguments asks for the window.
    QTest::newRow("an unknown option alone")
        << QStringList{QStringLiteral("--foo")} << "Unbekannte Option \u201E--foo\u201C";
    QTest::newRow("a stray argument alone")
        << QStringList{QStringLiteral("extra")} << "Unerwartetes Argument \u201Eextra\u201C";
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
    // The keys have 16 digits, 34 digits, 32 characters with a final g that is no hex digit, and
    // plain text with a non-ASCII letter. Each serves as its row's name as well.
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
    // Taken before the runs, so a file created by a refused call shows up as a difference.
    const QStringList before = files();
    // The same with a display and without one.
    for (const QStringList& unset : {QStringList(), NoDisplay}) {
        const Run run = Kolvane(arguments, unset);
        QCOMPARE(run.Status, 2);
        QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
        QVERIFY(run.Err.contains(QStringLiteral("Aufruf: kolvane --bild EINGABE")));
        QCOMPARE(files(), before);
        // A key on the command line is a secret: never repeated.
        const qsizetype key = arguments.indexOf(QStringLiteral("--schluessel"));
        // The index is -1 in rows without a key. Otherwise the key is the argument that follows
        // the option.
        if (key >= 0)
            QVERIFY(!run.Err.contains(arguments[key + 1]));
    }
}

// Each row names an input and a piece of the reason given. What is expected for the SVG depends on
// Qt: with an SVG reader installed the format itself is refused, without one the file is no
// picture.
void CommandLineTest::badInputWritesNothing_data() {
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("says");
    // Writes a file and returns its path. Failure is a warning, because QVERIFY returns without a
    // value and cannot stand in a function that returns a string.
    const auto file = [this](const char* name, const QByteArray& contents) {
        QFile out(path(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size())
            qWarning("cannot write %s", name);
        return out.fileName();
    };
    // The valid input is the source of the truncated one: 30 bytes less removes the closing chunk
    // of 12 bytes and 18 bytes before it.
    const QByteArray png = Contents(input);
    QTest::newRow("text") << file("text.png", "kein Bild\n") << "kein Bild";
    QTest::newRow("empty") << file("leer.png", {}) << "leer";
    // libpng's own "libpng error: Read Error" must not come first.
    QTest::newRow("truncated") << file("kurz.png", png.left(png.size() - 30)) << "unvollst";
    QTest::newRow("missing") << path("fehlt.png") << "gibt es nicht";
    // A FIFO without a writer: opened for reading, it would wait forever.
    QVERIFY(::mkfifo(qPrintable(path("fifo.png")), 0600) == 0);
    QTest::newRow("a FIFO") << path("fifo.png") << "keine gew\u00F6hnliche Datei";
    // This device never ends, so reading it to its end would not finish.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << "keine gew\u00F6hnliche Datei";
    // An SVG drawing that pulls in another file of the user's.
    QTest::newRow("SVG") << file("bild.svg",
                                 "<svg xmlns='http://www.w3.org/2000/svg' "
                                 "xmlns:xlink='http://www.w3.org/1999/xlink' width='31' height='9'>"
                                 "<image xlink:href='" +
                                     QFile::encodeName(input) + "' width='31' height='9'/></svg>")
                         << (QImageReader::supportedImageFormats().contains("svg") ? "SVG"
                                                                                   : "kein Bild");
}

void CommandLineTest::badInputWritesNothing() {
    QFETCH(QString, bad);
    QFETCH(QString, says);
    const QStringList before = files();
    const Run run = Kolvane({QStringLiteral("--bild"), bad, QStringLiteral("--ecb"), path("e.png"),
                             QStringLiteral("--cbc"), path("c.png")});
    QCOMPARE(run.Status, 1);
    // The message names the file alone, without its folder.
    QVERIFY2(run.Err.startsWith(
                 QStringLiteral("kolvane: \u201E%1\u201C: ").arg(QFileInfo(bad).fileName())),
             qPrintable(run.Err));
    QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
    QVERIFY(run.Err.endsWith(QStringLiteral("Nichts geschrieben.\n")));
    // Exactly one line, so a message printed by a library beside the program's own would fail
    // here.
    QCOMPARE(run.Err.count(u'\n'), 1);
    QCOMPARE(files(), before);
}

// Where the pictures go: files that were there stay as they were whenever
// the call fails, devices and FIFOs are written into and never replaced,
// links are followed, and no file is written twice or over the input.
void CommandLineTest::outputs_data() {
    // Steps carried out in order by outputs(), each a word for the kind, a name and, for links, a
    // target.
    QTest::addColumn<QStringList>("setup");
    // Options and file names in turn; outputs() puts the names into its own folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // The share of noiseMs after which SIGTERM is sent, or -1 for none. The loop at the end makes
    // nine rows, from 20 to 100 percent.
    QTest::addColumn<int>("signalAtPercent");
    const QStringList both = {QStringLiteral("--ecb"), QStringLiteral("e.png"),
                              QStringLiteral("--cbc"), QStringLiteral("c.png")};
    const QStringList old = {QStringLiteral("old e.png"), QStringLiteral("old c.png")};
    QTest::newRow("new files") << QStringList() << both << 0 << "" << -1;
    QTest::newRow("old files replaced together") << old << both << 0 << "" << -1;
    // The first output could be written, but the folder of the second does not exist, so e.png
    // must keep its old contents.
    QTest::newRow("the other one fails")
        << old << QStringList{"--ecb", "e.png", "--cbc", "fehlt/c.png"} << 1 << "nicht anlegen"
        << -1;
    // As root, a device node of the test's own: were it replaced, /dev/null
    // would be lost to the machine.
    QTest::newRow("into the null device")
        << QStringList{"null n", "old c.png"} << QStringList{"--ecb", "n", "--cbc", "c.png"} << 0
        << "" << -1;
    // "read f" has to follow "fifo f", because it opens the FIFO made by that step.
    QTest::newRow("into a FIFO that is read")
        << QStringList{"fifo f", "read f"} << QStringList{"--ecb", "f", "--cbc", "c.png"} << 0 << ""
        << -1;
    // Opening a FIFO for writing normally waits for a reader. Here the call has to fail instead
    // and leave c.png as it was.
    QTest::newRow("a FIFO nobody reads")
        << QStringList{"fifo f", "old c.png"} << QStringList{"--ecb", "c.png", "--cbc", "f"} << 1
        << "liest niemand" << -1;
    QTest::newRow("through a link")
        << QStringList{"old e.png", "link l.png e.png"}
        << QStringList{"--ecb", "l.png", "--cbc", "c.png"} << 0 << "" << -1;
    // The link's target must not be created either.
    QTest::newRow("a link to nothing")
        << QStringList{"link l.png nichts.png", "old c.png"}
        << QStringList{"--ecb", "l.png", "--cbc", "c.png"} << 1 << "Verweis" << -1;
    QTest::newRow("a folder") << QStringList{"folder d.png"}
                              << QStringList{"--ecb", "d.png", "--cbc", "c.png"} << 1 << "Ordner"
                              << -1;
    // Naming one file twice is a usage error with status 2, while an output that cannot be written
    // gives status 1.
    QTest::newRow("one file by a link")
        << QStringList{"old e.png", "link l.png e.png"}
        << QStringList{"--ecb", "e.png", "--cbc", "l.png"} << 2 << "dieselbe Datei" << -1;
    // Neither name exists yet, so there is no file to compare; only the paths can show that n.png
    // and ./n.png are the same.
    QTest::newRow("one new file twice")
        << QStringList() << QStringList{"--ecb", "n.png", "--cbc", "./n.png"} << 2
        << "dieselbe Datei" << -1;
    // The reverse case: the two paths differ and neither is a link, so only the identity of the
    // file on disk tells.
    QTest::newRow("one file by a hard link")
        << QStringList{"old e.png", "hard h.png e.png"}
        << QStringList{"--ecb", "e.png", "--cbc", "h.png"} << 2 << "dieselbe Datei" << -1;
    QTest::newRow("the input itself")
        << QStringList() << QStringList{"--ecb", "in.png", "--cbc", "c.png"} << 2
        << "dieselbe Datei wie die Eingabe" << -1;
    QTest::newRow("the input by a link")
        << QStringList{"link l.png in.png"} << QStringList{"--cbc", "l.png"} << 2
        << "dieselbe Datei wie die Eingabe" << -1;
    // Ended at any moment, the program leaves both old files or both new.
    for (int percent = 20; percent <= 100; percent += 10)
        QTest::newRow(qPrintable(QStringLiteral("SIGTERM at %1 %").arg(percent)))
            << old << both << -1 << "" << percent;
}

// Builds the folder from the setup steps, runs the program and compares snapshots. A failed call
// must change nothing. After a successful one, each entry is either a new picture or exactly what
// it was.
void CommandLineTest::outputs() {
    QFETCH(QStringList, setup);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(int, signalAtPercent);
    QTemporaryDir work;
    const auto at = [&](const QString& name) { return work.filePath(name); };
    // Rows with a signal need the picture noiseMs was measured with; the others take the small
    // one.
    QVERIFY(QFile::copy(signalAtPercent >= 0 ? noise : input, at(QStringLiteral("in.png"))));
    Start how;
    QByteArray drained;
    int reader = -1;
    for (const QString& step : setup) {
        const QStringList words = step.split(u' ');
        const QByteArray first = QFile::encodeName(at(words[1]));
        if (words[0] == u"old") {
            QFile file(at(words[1]));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old " + words[1].toUtf8()) > 0);
        } else if (words[0] == u"fifo") {
            QVERIFY(::mkfifo(first.constData(), 0600) == 0);
        } else if (words[0] == u"read") {
            // With O_NONBLOCK the opening does not wait for a writer, and the reads in Kolvane()
            // return at once when the FIFO is empty.
            reader = ::open(first.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
            how.FifoToRead = reader;
            how.Drained = &drained;
        } else if (words[0] == u"link") {
            // The target stays a bare name, which the system resolves in the link's own folder. A
            // hard link below needs the full path instead.
            QVERIFY(::symlink(qPrintable(words[2]), first.constData()) == 0);
        } else if (words[0] == u"hard") {
            QVERIFY(::link(QFile::encodeName(at(words[2])).constData(), first.constData()) == 0);
        } else if (words[0] == u"null") {
            // Creating a device node takes root's rights, so other users reach the null device
            // through a link.
            if (geteuid() == 0)
                QVERIFY(::mknod(first.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0);
            else
                QVERIFY(::symlink("/dev/null", first.constData()) == 0);
        } else if (words[0] == u"folder") {
            QVERIFY(QDir(work.path()).mkdir(words[1]));
        }
    }
    const QMap<QString, QByteArray> before = Snapshot(work.path());
    QStringList call = {QStringLiteral("--bild"), at(QStringLiteral("in.png"))};
    // Odd places are file names: "e.png" becomes a path in the work folder, and "./n.png" keeps
    // its dot there. Absolute paths pass unchanged.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        call << (i % 2 == 0 || arguments[i].startsWith(u'/') ? arguments[i] : at(arguments[i]));
    call << QStringLiteral("--schluessel") << Key;
    // With noiseMs at 500, the row for 40 percent sends the signal after 200 ms.
    if (signalAtPercent >= 0)
        how.SignalAfterMs = noiseMs * signalAtPercent / 100;
    const Run run = Kolvane(call, how);
    // The program may end between two polls, so its last bytes can still be in the FIFO. They stay
    // there only while this end is open, hence reading before closing.
    if (reader >= 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            drained.append(buffer, n);
        ::close(reader);
    }
    const QMap<QString, QByteArray> after = Snapshot(work.path());

    bool ended = false;
    if (signalAtPercent >= 0) {
        ended = run.Status != 0;
        // Ended by the signal before the pictures were put in place: nothing
        // of them, not even a temporary file. A signal while they are put in
        // place waits until both are; then both are new.
        if (ended) {
            // A killed run that changed nothing is done. If anything changed, the checks below
            // demand that both pictures are new.
            QCOMPARE(run.Signal, SIGTERM);
            if (after == before)
                return;
        }
        // Replaces the row's -1: from here on a signalled run is held to the same result as a
        // successful one.
        status = 0;
    }
    if (!ended) {
        QCOMPARE(run.Status, status);
        QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
        QVERIFY2(status != 0 || run.Err.isEmpty(), qPrintable(run.Err));
    }
    // The snapshots hold contents and link targets, so this also catches a file rewritten under
    // its old name.
    if (status != 0) {
        QCOMPARE(after, before);
        return;
    }
    // Every output is a new picture, written where the link points; the
    // rest stays, and no temporary file is left.
    QStringList written;
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QFileInfo output(arguments[i].startsWith(u'/') ? arguments[i] : at(arguments[i]));
        // For l.png pointing to e.png the name recorded is e.png, the file that must have changed.
        // The link itself is then checked as an entry that stays.
        written << (output.isSymLink() ? QFileInfo(output.symLinkTarget()) : output).fileName();
    }
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        QVERIFY2(!entry.key().startsWith(u'.'), qPrintable(entry.key()));
        const QFileInfo info(at(entry.key()));
        // An entry that was not there before has the empty array as its old value. No snapshot
        // value is empty, so a stray new file fails the comparison.
        if (!written.contains(entry.key()) || info.isSymLink() || !info.isFile()) {
            QCOMPARE(entry.value(), before.value(entry.key()));
            continue;
        }
        // "file " is the prefix set by Snapshot(); the first bytes of the PNG signature follow.
        QVERIFY2(entry.value().startsWith("file \x89PNG"), qPrintable(entry.key()));
        QCOMPARE(QImage(at(entry.key())).size(), QImage(at(QStringLiteral("in.png"))).size());
    }
    if (reader >= 0)
        QVERIFY(drained.startsWith("\x89PNG") && QImage::fromData(drained).width() == 31);
    struct stat null;
    // stat() follows links, so this holds both for a node of the test's own and for a link to the
    // system's.
    if (setup.contains(QStringLiteral("null n")))
        QVERIFY(::stat(QFile::encodeName(at(QStringLiteral("n"))).constData(), &null) == 0 &&
                S_ISCHR(null.st_mode));
}

void CommandLineTest::outOfMemoryIsAMessage_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpeg") << QStringLiteral("jpeg");
}

void CommandLineTest::outOfMemoryIsAMessage() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves far more address space than the limit set below.
    QSKIP("AddressSanitizer's shadow memory does not fit under an address space limit");
#endif
    QFETCH(QString, format);
    if (!QImageWriter::supportedImageFormats().contains(format.toLatin1()))
        QSKIP("Qt writes no picture in this format here");
    QTemporaryDir work;
    const QString big = work.filePath(QStringLiteral("gross.") + format);
    {
        // These pixels take 8192 * 8192 * 4 bytes, or 256 MiB. The block frees them before the
        // program starts, and the single colour keeps the file small.
        QImage picture(8192, 8192, QImage::Format_RGB32);
        picture.fill(QColor(0x80, 0x40, 0x20));
        QVERIFY(picture.save(big));
    }
    const QMap<QString, QByteArray> before = Snapshot(work.path());
    Start how;
    // 1 GiB of address space, and a core of any size the process would leave.
    how.InChild = [] {
        // The shift is done in rlim_t, giving 2^30 bytes, room for fewer than four such pictures
        // beside the program itself.
        const rlimit space{rlim_t{1} << 30, rlim_t{1} << 30};
        const rlimit core{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &space);
        ::setrlimit(RLIMIT_CORE, &core);
    };
    const Run run =
        Kolvane({QStringLiteral("--bild"), big, QStringLiteral("--ecb"),
                 work.filePath(QStringLiteral("e.png")), QStringLiteral("--cbc"),
                 work.filePath(QStringLiteral("c.png")), QStringLiteral("--schluessel"), Key},
                how);
    // Signal 0 rules out an abort after an uncaught exception as well as a crash on a null
    // pointer.
    QCOMPARE(run.Signal, 0);
    QCOMPARE(run.Status, 1);
    QVERIFY2(
        run.Err.startsWith(QStringLiteral("kolvane: Nicht gen\u00FCgend Arbeitsspeicher f\u00FCr "
                                          "ein Bild von 8.192 \u00D7 8.192 Pixeln.")),
        qPrintable(run.Err));
    QCOMPARE(run.Err.count(u'\n'), 1);
    QCOMPARE(Snapshot(work.path()), before);
}

// Walks the table of modes and looks for each one in three texts, so a mode added to the table but
// absent from the help, the usage lines or the manual page fails here.
void CommandLineTest::helpAndVersionInGerman() {
    const Run help = Kolvane({QStringLiteral("--help")});
    QCOMPARE(help.Status, 0);
    for (const char* says :
         {"--bild <EINGABE>", "--schluessel <HEX32>", "Zeigt diese Hilfe", "Exit-Status: 0"})
        QVERIFY2(help.Out.contains(QString::fromUtf8(says)), says);
    // An option for each mode of the table, in the help, the usage lines and
    // the manual page, which lists the modes too.
    QFile page(QStringLiteral(KOLVANE_MAN_PAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(page.readAll());
    // A marker of this kind still in the page would be one that was not replaced by its text.
    QVERIFY(!manual.contains(QStringLiteral("@MODE_")));
    // An input without any output is refused, which brings the usage lines onto standard error.
    const Run usage = Kolvane({QStringLiteral("--bild"), input});
    QCOMPARE(usage.Status, 2);
    for (const PictureMode& mode : PictureModes()) {
        const QString option = ModeOption(mode);
        QVERIFY2(help.Out.contains(QStringLiteral("--%1 <AUSGABE.png>").arg(option)),
                 qPrintable(option));
        QVERIFY2(usage.Err.contains(QStringLiteral("[--%1 AUSGABE.png]").arg(option)),
                 qPrintable(usage.Err));
        // "Nichts zu schreiben: --ecb, ... oder ... fehlt."
        QVERIFY2(usage.Err.section(u'\n', 0, 0).contains(QStringLiteral("--%1").arg(option)),
                 qPrintable(usage.Err));
        // The three lines are manual page source for the synopsis, the option's entry and the
        // mode's name. There a hyphen is written as a backslash and a minus, and C++ doubles the
        // backslash.
        for (const QString& line : {QStringLiteral(".RB [ \\-\\-%1\n.IR AUSGABE.png ]").arg(option),
                                    QStringLiteral(".BI \\-\\-%1 \" AUSGABE.png\"").arg(option),
                                    QStringLiteral(".B %1\n").arg(QLatin1String(mode.Name))})
            QVERIFY2(manual.contains(line), qPrintable(line));
    }
    const Run version = Kolvane({QStringLiteral("--version")});
    QCOMPARE(version.Status, 0);
    QCOMPARE(version.Out,
             QStringLiteral("Tambrel - Kolvane %1\n").arg(QStringLiteral(KOLVANE_VERSION)));
}

// An empty call asks for the window, which cannot open without a display. The program has to say
// so itself and end with status 1, before Qt prints its own message about platform plugins.
void CommandLineTest::withoutADisplayItSaysSo() {
    const Run run = Kolvane({}, NoDisplay);
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.startsWith(QStringLiteral("kolvane: Keine grafische Anzeige gefunden")),
             qPrintable(run.Err));
    QVERIFY(!run.Err.contains(QStringLiteral("platform plugin")));
}

// Creates no GUI application, so the tests themselves run without a display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
