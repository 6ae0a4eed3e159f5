#include "Expected.h"
#include "Helpers.h"
#include "ui/Codepage.h"
#include "ui/GenKey.h"
#include "ui/Main.h"
#include "ui/Pass.h"

#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <iterator>
#include <memory>

// The main window driven by simulated keyboard and mouse input.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Tambrel - Kolvane")); }
    void init();
    void cleanup();

    void startsWithTheZeroKeyAndItsNotice();
    void typedTextIsEncipheredAndDecipheredAgain();
    void aPassReplacesWhatTheMemosHeld();
    void memo1HoldsOnlyTheCodePage();
    void emptiesAndRepaintsUnderTheHourglass();
    void acceleratorsReachTheirControls();
    void tabOrder();
    void cipherHexCanBeSelectedAndCopied();
    void longTextsLookAndCopyAsWithSetPlainText();
    void aFailedPassIsReportedAndTheWindowGoesOn();
    void layoutFollowsTheWindowSize();
    void aGeneratedKeyIsUsedByLaterPasses();
    void closingTheDialogEarlyKeepsTheKey();

private:
    std::unique_ptr<TMainForm> form;
    QString memoBytesHex(const IDEAKey& key) const {
        return ExpectedHex(MemoBytes(form->Memo1->toPlainText()), key);
    }
};

void MainWindowTest::init() {
    form = std::make_unique<TMainForm>();
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowTest::cleanup() {
    form.reset();
    FakeClock::Restore();
}

void MainWindowTest::startsWithTheZeroKeyAndItsNotice() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Tambrel - Kolvane"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)"));
    QVERIFY(std::all_of(std::begin(form->Key.UserKey), std::end(form->Key.UserKey),
                        [](std::uint8_t b) { return b == 0; }));
    QCOMPARE(form->Engine.Key, &form->Key);
    for (QPlainTextEdit* memo : {form->Memo1, form->Memo2, form->Memo3})
        QVERIFY(memo->toPlainText().isEmpty());
}

void MainWindowTest::typedTextIsEncipheredAndDecipheredAgain() {
    const IDEAKey zero;
    TypeText(form->Memo1, QStringLiteral("Gr\u00FC\u00DFe"));
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    TypeText(form->Memo1, QStringLiteral("aus K\u00F6ln"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Gr\u00FC\u00DFe\n\taus K\u00F6ln"));
    QVERIFY(form->Memo1->hasFocus());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // 5 + 2 + 1 + 8 bytes: two blocks.
    QCOMPARE(form->Memo2->toPlainText().size(), 5 * 16);
    QCOMPARE(form->Memo2->toPlainText(), ExpectedHex("Gr\xFC\xDF"
                                                     "e\r\n\taus K\xF6ln",
                                                     zero));
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::aPassReplacesWhatTheMemosHeld() {
    QTest::keyClicks(form->Memo1, QStringLiteral("ABCDEFGHI"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString hex = form->Memo2->toPlainText();
    QCOMPARE(hex.size(), 80);
    QTest::keyClicks(form->Memo3, QStringLiteral("von Hand"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo2->toPlainText(), hex);
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("ABCDEFGHI"));

    form->Memo1->clear();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Memo2->toPlainText().isEmpty());
    QVERIFY(form->Memo3->toPlainText().isEmpty());
}

void MainWindowTest::memo1HoldsOnlyTheCodePage() {
    TypeText(form->Memo1, QStringLiteral("a\u0151b\u20AC"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a?b\u20AC"));

    QGuiApplication::clipboard()->setText(
        QString::fromUtf16(u"x\u4E00\u0000y\U0001F600\n\u00FC", 8));
    form->Memo1->paste();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a?b\u20ACx?y?\n\u00FC"));

    // Undo takes back the paste with its question marks, not only these.
    QTest::keyClick(form->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a?b\u20AC"));

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
}

void MainWindowTest::emptiesAndRepaintsUnderTheHourglass() {
    // Watches Memo2 being drawn during the pass, before its new text is set.
    struct PaintWatch : QObject {
        QPlainTextEdit* memo = nullptr;
        bool sawEmptyUnderHourglass = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && memo->toPlainText().isEmpty() &&
                QApplication::overrideCursor() &&
                QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                sawEmptyUnderHourglass = true;
            return false;
        }
    } watch;
    watch.memo = form->Memo2;
    form->Memo1->setPlainText(QStringLiteral("erster Text"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo2->viewport()->installEventFilter(&watch);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(watch.sawEmptyUnderHourglass);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::acceleratorsReachTheirControls() {
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Button1->hasFocus());
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    QVERIFY(form->Memo1->hasFocus());
    QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    QVERIFY(form->Memo2->hasFocus());
    QTest::keyClick(form.get(), Qt::Key_E, Qt::AltModifier);
    QVERIFY(form->Memo3->hasFocus());
    QTest::keyClick(form.get(), Qt::Key_K, Qt::AltModifier);
    QVERIFY(form->Memo1->hasFocus());

    QTest::keyClicks(form->Memo1, QStringLiteral("A"));
    // A button's accelerator clicks it the way a key press does, after a
    // short animation.
    QTest::keyClick(form.get(), Qt::Key_I, Qt::AltModifier);
    QTRY_COMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("A"));

    bool opened = false;
    WhenModal([&](QWidget* modal) {
        opened = qobject_cast<TGenKeyForm*>(modal) != nullptr;
        modal->close();
    });
    QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(opened);
    QVERIFY(form->Label1->text().isEmpty());
}

void MainWindowTest::tabOrder() {
    form->Memo1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(form->Memo1->hasFocus());
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("\t"));

    form->Button1->setFocus();
    for (QWidget* next :
         std::initializer_list<QWidget*>{form->Button2, form->Memo2, form->Memo3, form->Memo1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Memo3);
    QVERIFY(!form->GroupBox1->hasFocus() && !form->Panel1->hasFocus());
}

void MainWindowTest::cipherHexCanBeSelectedAndCopied() {
    QTest::keyClicks(form->Memo1, QStringLiteral("kopieren"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTest::keyClick(form.get(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClicks(form->Memo2, QStringLiteral("xyz"));
    QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form->Memo2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->Memo2, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), form->Memo2->toPlainText());
}

// What a memo shows and gives, taken apart for comparison.
struct MemoView {
    QImage top, bottom; // drawn scrolled to the top and to the end
    int scroll, scrollMaximum, cursor, anchor;
    bool undo, redo;
    QString copied;

    explicit MemoView(QPlainTextEdit* memo) {
        scroll = memo->verticalScrollBar()->value();
        scrollMaximum = memo->verticalScrollBar()->maximum();
        cursor = memo->textCursor().position();
        anchor = memo->textCursor().anchor();
        undo = memo->document()->isUndoAvailable();
        redo = memo->document()->isRedoAvailable();
        top = memo->grab().toImage();
        memo->verticalScrollBar()->setValue(scrollMaximum);
        bottom = memo->grab().toImage();
        memo->verticalScrollBar()->setValue(scroll);
        memo->setFocus();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
    }
};

void MainWindowTest::longTextsLookAndCopyAsWithSetPlainText() {
    // The window sets its memos its own way; they must look, scroll and copy
    // as memos with the font of the form, set through setPlainText(), do.
    QString text;
    for (int line = 0; text.size() < 6000; ++line)
        text += QStringLiteral("Zeile %1: Gr\u00FC\u00DFe aus K\u00F6ln, fi ff AV To\n").arg(line);
    form->Memo1->setPlainText(text);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Memo2->verticalScrollBar()->maximum() > 0);
    QVERIFY(form->Memo3->verticalScrollBar()->maximum() > 0);
    const MemoView hex(form->Memo2), deciphered(form->Memo3);

    TMainForm plain;
    plain.resize(form->size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QFont shaped = plain.Memo2->font();
    shaped.setStyleStrategy(QFont::PreferDefault);
    plain.Memo2->setFont(shaped);
    const PassTexts texts = RunPass(plain.Engine, MemoBytes(form->Memo1->document()->toRawText()));
    plain.Memo2->setPlainText(texts.CipherHex);
    plain.Memo3->setPlainText(MemoText(texts.Deciphered));

    for (const auto& [view, memo] :
         {std::pair{&hex, plain.Memo2}, std::pair{&deciphered, plain.Memo3}}) {
        const MemoView expected(memo);
        QCOMPARE(view->scroll, expected.scroll);
        QCOMPARE(view->scrollMaximum, expected.scrollMaximum);
        QCOMPARE(view->cursor, expected.cursor);
        QCOMPARE(view->anchor, expected.anchor);
        QCOMPARE(view->undo, expected.undo);
        QCOMPARE(view->redo, expected.redo);
        QVERIFY(view->top == expected.top);
        QVERIFY(view->bottom == expected.bottom);
        QCOMPARE(view->copied, expected.copied);
    }
    QCOMPARE(hex.copied, memoBytesHex(IDEAKey()));
}

void MainWindowTest::aFailedPassIsReportedAndTheWindowGoesOn() {
    QTest::keyClicks(form->Memo1, QStringLiteral("Text"));
    form->Engine.SetKey(nullptr);
    QString title, text;
    int boxes = 0;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("Tambrel - Kolvane"));
    QCOMPARE(text, QStringLiteral("Kein IDEA-Schl\u00FCssel gesetzt!"));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    form->Engine.SetKey(&form->Key);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("Text"));
}

void MainWindowTest::layoutFollowsTheWindowSize() {
    QCOMPARE(form->size(), QSize(527, 356));
    QCOMPARE(form->pos(), QPoint(262, 111));
    QCOMPARE(form->GroupBox1->geometry(), QRect(0, 0, 527, 137));
    QCOMPARE(form->GroupBox2->geometry(), QRect(0, 137, 527, 103));
    QCOMPARE(form->GroupBox3->geometry(), QRect(0, 240, 527, 116));
    QCOMPARE(form->Panel1->height(), 33);
    QCOMPARE(form->Button1->geometry(), QRect(8, 4, 89, 25));
    QCOMPARE(form->Button2->geometry(), QRect(104, 4, 121, 25));
    QCOMPARE(form->Label1->x(), 256);
    QVERIFY(form->Label1->width() >=
            form->Label1->fontMetrics().horizontalAdvance(form->Label1->text()));

    form->resize(800, 600);
    QTRY_COMPARE(form->GroupBox1->geometry(), QRect(0, 0, 800, 137));
    QCOMPARE(form->GroupBox2->geometry(), QRect(0, 137, 800, 600 - 137 - 116));
    QCOMPARE(form->GroupBox3->geometry(), QRect(0, 600 - 116, 800, 116));
    QCOMPARE(form->Memo1->height() + form->Panel1->height(),
             form->GroupBox1->contentsRect().height() - 2);
}

void MainWindowTest::aGeneratedKeyIsUsedByLaterPasses() {
    TypeText(form->Memo1, QStringLiteral("Schl\u00FCsseltest"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString zeroHex = form->Memo2->toPlainText();

    const auto expected = FakeClock::Prepare(7, VariedGaps());
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(std::equal(expected.begin(), expected.end(), form->Key.UserKey));
    QVERIFY(form->Label1->text().isEmpty());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(form->Key));
    QVERIFY(form->Memo2->toPlainText() != zeroHex);
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
}

void MainWindowTest::closingTheDialogEarlyKeepsTheKey() {
    QTest::keyClicks(form->Memo1, QStringLiteral("Abbruch"));
    FakeClock::Prepare(7, VariedGaps());
    for (int presses : {0, 12}) {
        WhenModal([presses](QWidget* modal) {
            for (int i = 0; i < presses; ++i)
                QTest::keyClick(modal, Qt::Key_Escape);
            QVERIFY(modal->isVisible());
            modal->close();
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QVERIFY(form->Label1->text().isEmpty());
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    }
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
