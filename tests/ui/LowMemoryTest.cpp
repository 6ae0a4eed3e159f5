#include "Helpers.h"
#include "tests/NoisePicture.h"
#include "tests/QtWarnings.h"
#include "ui/Main.h"
#include "ui/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <new>

namespace {

// The process's address space limited to what it uses now and headroom
// more, so that the allocations of a picture or a pass fail somewhere on
// the way; Qt's warnings about it are held back meanwhile.
class AddressSpace {
public:
    explicit AddressSpace(qint64 headroom) {
        getrlimit(RLIMIT_AS, &before);
        // What was freed before goes back to the system first.
        malloc_trim(0);
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        const qint64 used = statm.readAll().split(' ').first().toLongLong() * sysconf(_SC_PAGESIZE);
        rlimit limit = before;
        limit.rlim_cur = static_cast<rlim_t>(used + headroom);
        qtHandler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpace() {
        setrlimit(RLIMIT_AS, &before);
        qInstallMessageHandler(qtHandler);
    }
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

private:
    rlimit before{};
    QtMessageHandler qtHandler = nullptr;
};

constexpr qint64 MiB = qint64{1} << 20;

} // namespace

// Memory running out is a message in the window, never a crash or a false
// success, and what the window shows stays whole.
class LowMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { FailOnEveryWarning(); }
    void aPassWithoutMemoryLeavesTheMemosAsOne();
    void aPictureWithoutMemoryKeepsThePictureInView();
};

void LowMemoryTest::initTestCase() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory does not fit under an address space limit");
#endif
    // Large blocks mapped and unmapped each time, so that a limit is not
    // met from memory that an earlier round freed but kept.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
}

void LowMemoryTest::aPictureWithoutMemoryKeepsThePictureInView() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rauschen.png"));
    QVERIFY(NoisePicture(2048, 7).save(file));
    IDEAKey key;
    TPictureForm form(&key);
    const QString sample = form.ComboBox1->itemText(0);
    int failed = 0, opened = 0;
    // 16 MiB for each whole copy of the picture's bytes.
    for (qint64 headroom = 0; headroom <= 224 * MiB; headroom += 16 * MiB) {
        form.ComboBox1->setCurrentIndex(0);
        QCOMPARE(form.Current()->Original().size(), QSize(240, 180));
        {
            const AddressSpace limited(headroom);
            form.OpenFile(file);
        }
        if (form.Current()->Original().size() == QSize(240, 180)) {
            ++failed;
            QVERIFY2(form.Label6->text().startsWith(
                         QStringLiteral("\u2718 Nicht gen\u00FCgend Arbeitsspeicher f\u00FCr ein "
                                        "Bild von 2.048 \u00D7 2.048 Pixeln.")),
                     qPrintable(form.Label6->text()));
            QCOMPARE(form.ComboBox1->currentIndex(), 0);
            QCOMPARE(form.ComboBox1->currentText(), sample);
        } else {
            ++opened;
            QVERIFY(form.Label6->text().startsWith(QStringLiteral("\u2714")));
            for (std::size_t m = 0; m < PictureModes().size(); ++m)
                QCOMPARE(form.Current()->Picture(m).size(), QSize(2048, 2048));
            QVERIFY(form.Current()->Verified());
        }
    }
    QVERIFY(failed > 2);
    QVERIFY(opened > 0);
}

void LowMemoryTest::aPassWithoutMemoryLeavesTheMemosAsOne() {
    // Not shown: drawing a window converts pictures on Qt's thread pool,
    // which waits for good for a thread it could not start. A text short
    // enough that the pass, on a busy machine too, is over before its
    // progress window would be drawn.
    const auto form = std::make_unique<TMainForm>();
    form->Memo1->setPlainText(QString(qsizetype{256} << 10, u'x'));
    int failed = 0, passed = 0;
    for (qint64 headroom = 0; headroom <= 48 * MiB; headroom += MiB) {
        bool ran = true;
        {
            const AddressSpace limited(headroom);
            try {
                form->Button1Click(form->Button1);
            } catch (const std::bad_alloc&) {
                ran = false;
            }
        }
        // All of the pass in view or nothing of it.
        const bool hex = !form->Memo2->Bytes().isEmpty();
        const bool deciphered = !form->Memo3->document()->isEmpty();
        QCOMPARE(hex, ran);
        QCOMPARE(deciphered, ran);
        ++(ran ? passed : failed);
    }
    QVERIFY(failed > 0);
    QVERIFY(passed > 0);
}

QTEST_MAIN(LowMemoryTest)
#include "LowMemoryTest.moc"
