#include "app/Application.h"
#include "tests/QtWarnings.h"

#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Closes every error box as it comes up and keeps what it said.
struct ErrorBoxes {
    QStringList Titles, Texts;
    QTimer Timer;

    ErrorBoxes() {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Titles << box->windowTitle();
                Texts << box->text();
                box->accept();
            }
        });
        Timer.start();
    }
};

// An object whose event handler fails with what the test gives it, run
// through Dispatch as every handler of the windows is.
struct Failing : QObject {
    std::function<void()> Fail;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        Dispatch([this] { Fail(); });
        return true;
    }
};

struct FailingForm : QWidget {
    FailingForm() {
        throw std::runtime_error("Fenster nicht gebaut: \xDC"
                                 "bung");
    }
};

struct ClosingForm : QWidget {
    static inline ClosingForm* Seen = nullptr;
    ClosingForm() {
        QTimer::singleShot(0, this, [this] {
            Seen = this;
            close();
        });
    }
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void aFailingHandlerIsShownAndTheLoopGoesOn();
    void qtsOwnTextsAreGerman();
    void aFailedStartShowsOneBoxAndEndsWithZero();
    void closingTheMainWindowEndsWithZero();
    void theWindowsCarryTheEntryNameAndASharpIcon();
    void aCrashWritesNoCore();
};

void ApplicationTest::aFailingHandlerIsShownAndTheLoopGoesOn() {
    qApp->setApplicationName(ApplicationTitle);
    ErrorBoxes boxes;
    Failing failing;
    failing.Fail = [] {
        throw std::runtime_error("Schl\xFC"
                                 "ssel kaputt");
    };
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(boxes.Texts.size(), 1);
    failing.Fail = [] { throw 42; };
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(boxes.Texts.size(), 2);

    failing.Fail = [] { throw std::bad_alloc(); };
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(boxes.Texts.size(), 3);

    QCOMPARE(boxes.Titles, QStringList({ApplicationTitle, ApplicationTitle, ApplicationTitle}));
    QCOMPARE(boxes.Texts, QStringList({QStringLiteral("Schl\u00FCssel kaputt"),
                                       QStringLiteral("Unbekannter Fehler."),
                                       QStringLiteral("Nicht gen\u00FCgend Arbeitsspeicher.")}));
}

void ApplicationTest::qtsOwnTextsAreGerman() {
    QPlainTextEdit memo;
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    QCOMPARE(texts,
             QStringList({QStringLiteral("&R\u00FCckg\u00E4ngig"),
                          QStringLiteral("Wieder&herstellen"), QStringLiteral("&Ausschneiden"),
                          QStringLiteral("&Kopieren"), QStringLiteral("Einf&\u00FCgen"),
                          QStringLiteral("L\u00F6schen"), QStringLiteral("Alles ausw\u00E4hlen")}));
}

void ApplicationTest::aFailedStartShowsOneBoxAndEndsWithZero() {
    ErrorBoxes boxes;
    FailingForm* form = nullptr;
    QCOMPARE(RunApplication(*static_cast<TApplication*>(qApp), form), 0);
    QVERIFY(form == nullptr);
    QCOMPARE(boxes.Texts, QStringList({QStringLiteral("Fenster nicht gebaut: \u00DCbung")}));
    QCOMPARE(boxes.Titles, QStringList({QStringLiteral("Tambrel - Kolvane")}));
}

void ApplicationTest::closingTheMainWindowEndsWithZero() {
    ErrorBoxes boxes;
    ClosingForm* form = nullptr;
    QCOMPARE(RunApplication(*static_cast<TApplication*>(qApp), form), 0);
    QVERIFY(ClosingForm::Seen != nullptr);
    QVERIFY(form == nullptr);
    QVERIFY(boxes.Texts.isEmpty());
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Tambrel - Kolvane"));
}

void ApplicationTest::theWindowsCarryTheEntryNameAndASharpIcon() {
    // The name of the installed desktop entry, without its ending.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.kolvane.Kolvane"));
    // At twice the scale the 32-pixel icon is the 64-pixel picture, not a
    // smaller one blown up.
    const QImage twice = qApp->windowIcon().pixmap(QSize(32, 32), 2.0).toImage();
    QImage picture(QStringLiteral(":/icons/64.png"));
    QVERIFY(!picture.isNull());
    picture = picture.convertToFormat(twice.format());
    picture.setDevicePixelRatio(2.0);
    QCOMPARE(twice, picture);
}

void ApplicationTest::aCrashWritesNoCore() {
#if defined(__linux__)
    // The application object forbids cores before the main window makes its
    // key (tests/cipher shows that a crash then leaves none).
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#else
    QSKIP("cores are forbidden on Linux only");
#endif
}

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
