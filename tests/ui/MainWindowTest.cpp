/*
 * Drives a shown TMainForm with simulated keys, clicks and pastes and compares its memos, focus,
 * geometry and dialogs with expected values. A click on Button1 runs a pass: the text of Memo1 is
 * enciphered into hex in Memo2 and deciphered again into Memo3, and ExpectedHex() gives the hex to
 * compare with. init() builds a new form for each test function or data row and cleanup() destroys
 * it, so no memo text or key carries over. The clipboard belongs to the whole application, so
 * tests that read it clear it first. Where an action opens a modal dialog, its handler is set up
 * with WhenModal() beforehand, because the action returns only after the dialog has closed.
 */
#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "tests/text/Expected.h"
#include "text/Codepage.h"
#include "text/Pass.h"
#include "ui/ApplicationTitle.h"
#include "ui/GenKey.h"
#include "ui/HexView.h"
#include "ui/Main.h"
#include "ui/Memos.h"

#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// A key press on the focused control, with the text X11 gives it.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // The text is passed apart from the key code, so that a test can pair Key_E with Shift and a
    // small "e", as Caps Lock gives it. The event goes to whatever has the focus at that moment,
    // so the focus must be set before the call.
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, text, modifiers);
}

} // namespace

// The main window driven by simulated keyboard and mouse input.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so that the name is already set when the first form is
    // built.
    void initTestCase() { QApplication::setApplicationName(ApplicationTitle); }
    void init();
    void cleanup();

    void startsWithTheZeroKeyAndItsNotice();
    void typedTextIsEncipheredAndDecipheredAgain();
    void aPassReplacesWhatTheMemosHeld();
    void memo1HoldsOnlyTheCodePage();
    void emptiesAndRepaintsUnderTheHourglass();
    void acceleratorsReachTheirControls();
    void acceleratorsTakeShiftAndCapsLock_data();
    void acceleratorsTakeShiftAndCapsLock();
    void altNeverTypesIntoAMemo();
    void shiftEnterIsALineBreak();
    void enterPressesTheFocusedButton();
    void memo2ShowsItsSelectionOnlyWithTheFocus();
    void tabOrder();
    void cipherHexCanBeSelectedAndCopied();
    void longTextsLookAndCopyAsWithSetPlainText();
    void aFailedPassIsReportedAndTheWindowGoesOn();
    void layoutFollowsTheWindowSize();
    void aGeneratedKeyIsUsedByLaterPasses();
    void closingTheDialogEarlyKeepsTheKey();
    void aKeyHeldPastTheDialogTypesNothing();
    void ctrlTabLeavesMemo1();
    void theKeyDialogIsADialogOfTheMainWindow();
    void pastingOverAMarkedTextWarnsOfNothing();

private:
    // Owns the window of the running test. The memos, buttons and boxes reached through it go with
    // it, so no pointer to them may be kept past cleanup().
    std::unique_ptr<TMainForm> form;
    // The hex that a pass on the present text of Memo1 should give under key. It reads Memo1 at
    // the moment of the call, so call it before that text is changed.
    QString memoBytesHex(const IDEAKey& key) const {
        return ExpectedHex(MemoBytes(form->Memo1->toPlainText()), key);
    }
};

// The warning check is set up before the form is built, so that a warning during construction or
// showing counts too. The window must be active, because hasFocus() and
// QApplication::focusWidget() depend on an active window.
void MainWindowTest::init() {
    FailOnEveryWarning();
    form = ShownMainForm();
    QVERIFY(form->isActiveWindow());
}

// The form goes first, while the fake clock is still in force, and then the real clock comes back.
// Tests that replace the clock rely on this and restore nothing themselves.
void MainWindowTest::cleanup() {
    form.reset();
    FakeClock::Restore();
}

void MainWindowTest::startsWithTheZeroKeyAndItsNotice() {
    QCOMPARE(form->windowTitle(), ApplicationTitle);
    QCOMPARE(form->Label1->text(), QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)"));
    QVERIFY(std::all_of(std::begin(form->Key.UserKey), std::end(form->Key.UserKey),
                        [](std::uint8_t b) { return b == 0; }));
    // Compares addresses, not contents: the engine has to point at the key object inside the form,
    // not at another key with equal bytes.
    QCOMPARE(form->Engine.Key, &form->Key);
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    QVERIFY(form->Memo2->toPlainText().isEmpty());
    QVERIFY(form->Memo3->toPlainText().isEmpty());
}

void MainWindowTest::typedTextIsEncipheredAndDecipheredAgain() {
    const IDEAKey zero;
    TypeText(form->Memo1, QStringLiteral("Gr\u00FC\u00DFe"));
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    TypeText(form->Memo1, QStringLiteral("aus K\u00F6ln"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Gr\u00FC\u00DFe\n\taus K\u00F6ln"));
    QVERIFY(form->Memo1->hasFocus());

    // A simulated mouse click runs the whole pass before it returns, so the results can be
    // compared at once, without waiting.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // 5 + 2 + 1 + 8 bytes: two blocks.
    QCOMPARE(form->Memo2->toPlainText().size(), 5 * 16);
    // Each character is one byte of the code page and the line break becomes CR LF. The literal is
    // split before the "e" because a hex escape takes in every hex digit after it: "\xDFe" would
    // be read as one escape.
    QCOMPARE(form->Memo2->toPlainText(), ExpectedHex("Gr\xFC\xDF"
                                                     "e\r\n\taus K\xF6ln",
                                                     zero));
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
    // The hourglass is an override cursor, and these stack; one left behind would stay over the
    // whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Nine characters fill one block of eight bytes and start a second, so 16 bytes are shown at five
// characters each: 80. What was typed into Memo3 is no input to a pass and is gone after the next
// one. An empty Memo1 gives no block at all, and both results must then become empty instead of
// keeping the last text.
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

// Characters outside the code page turn into question marks as they enter Memo1, not during the
// pass. So Memo1 shows exactly what will be enciphered, and Memo3 can match it afterwards.
void MainWindowTest::memo1HoldsOnlyTheCodePage() {
    TypeText(form->Memo1, QStringLiteral("a\u0151b\u20AC"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a?b\u20AC"));

    // The length 8 is given because the text holds a U+0000, which would otherwise end it. It
    // counts UTF-16 units: the emoji takes two, the other six characters one each. In the memo the
    // emoji becomes a single question mark, and the U+0000 leaves nothing behind.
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
        // eventFilter() reads this without a check, so it is set before the filter is installed.
        HexView* memo = nullptr;
        bool sawEmptyUnderHourglass = false;
        // Looks at the paint event before the viewport handles it. An empty memo and the wait
        // cursor must be seen in the same event; either one alone would not show that the old hex
        // vanishes while the pass is at work.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && memo->toPlainText().isEmpty() &&
                QApplication::overrideCursor() &&
                QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                sawEmptyUnderHourglass = true;
            // Lets the event go on to the viewport, so that watching does not suppress the
            // drawing.
            return false;
        }
    } watch;
    watch.memo = form->Memo2;
    form->Memo1->setPlainText(QStringLiteral("erster Text"));
    // This first pass fills Memo2. Without it the memo would be empty from the start, and an empty
    // repaint in the second pass would prove nothing.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // A scroll area is painted through its viewport, so the filter has to sit there and not on
    // Memo2 itself.
    form->Memo2->viewport()->installEventFilter(&watch);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(watch.sawEmptyUnderHourglass);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::acceleratorsReachTheirControls() {
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Button1->hasFocus());
    // The keys go to the window, not to a memo, so a focus change can come only from the
    // accelerator. The order K, C, E, K makes sure that each step moves the focus away from where
    // the last one left it.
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
    // Runs the event loop and compares again until the animated click has ended and the pass has
    // filled Memo2. A plain QCOMPARE here would look too early.
    QTRY_COMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("A"));

    QVERIFY(OpensTheKeyDialog([&] { QTest::keyClick(form.get(), Qt::Key_S, Qt::AltModifier); }));
}

// One row for each key combination. Qt has no modifier flag for Caps Lock, so it shows in the text
// alone: Alt+K comes with "K", Alt+Shift+E with "e". The memo column holds the object name of the
// memo that should get the focus. Key and modifiers are columns of int, and QFETCH must name the
// same type.
void MainWindowTest::acceleratorsTakeShiftAndCapsLock_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("memo");
    const int alt = Qt::AltModifier;
    const int altShift = Qt::AltModifier | Qt::ShiftModifier;
    QTest::newRow("Alt+Shift+K") << int(Qt::Key_K) << altShift << "K"
                                 << "Memo1";
    QTest::newRow("Alt+Shift+C") << int(Qt::Key_C) << altShift << "C"
                                 << "Memo2";
    QTest::newRow("Alt+Shift+E") << int(Qt::Key_E) << altShift << "E"
                                 << "Memo3";
    QTest::newRow("Alt+K, Caps Lock") << int(Qt::Key_K) << alt << "K"
                                      << "Memo1";
    QTest::newRow("Alt+Shift+E, Caps Lock") << int(Qt::Key_E) << altShift << "e"
                                            << "Memo3";
}

void MainWindowTest::acceleratorsTakeShiftAndCapsLock() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, memo);
    form->Memo1->setPlainText(QStringLiteral("ab"));
    // Button2 is the target of none of the rows, so in each of them the focus has to move.
    form->Button2->setFocus();
    Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers), text);
    // findChild() looks the memo up by its object name and gives null for an unknown one, so a
    // wrong name in a row fails here.
    QCOMPARE(QApplication::focusWidget(), form->findChild<QWidget*>(memo));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ab"));
    // Memo3 is checked as well as Memo1, since a letter could also be typed into the memo that has
    // just received the focus.
    QVERIFY(form->Memo3->toPlainText().isEmpty());
}

// Alt+X is none of the accelerators used in these tests, so the key press gets as far as the memo,
// which has to drop it although it carries a text. Alt+Return must likewise not break the line.
// Both memos that accept typing are tried.
void MainWindowTest::altNeverTypesIntoAMemo() {
    for (QPlainTextEdit* memo : {form->Memo1, form->Memo3}) {
        memo->setPlainText(QStringLiteral("ab"));
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        Press(Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
        Press(Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("X"));
        Press(Qt::Key_Return, Qt::AltModifier, QStringLiteral("\r"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("ab"));
    }

    // Alt+Shift+I runs the pass, Alt+Shift+S opens the dialog; neither types.
    form->Memo1->setFocus();
    Press(Qt::Key_I, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("I"));
    // Memo2 is empty until this first pass of the test, so the wait ends only when the pass has
    // really run.
    QTRY_COMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("ab"));
    form->Memo1->setFocus();
    QVERIFY(OpensTheKeyDialog(
        [&] { Press(Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("S")); }));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ab"));
}

void MainWindowTest::shiftEnterIsALineBreak() {
    form->Memo1->setFocus();
    TypeText(form->Memo1, QStringLiteral("a"));
    QTest::keyClick(form->Memo1, Qt::Key_Return, Qt::ShiftModifier);
    TypeText(form->Memo1, QStringLiteral("b"));
    QGuiApplication::clipboard()->setText(QStringLiteral("c\u2028d"));
    form->Memo1->paste();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a\nbc\nd"));
    // toPlainText() gives a newline for a line separator inside a paragraph as well as for a
    // paragraph's end, so the text alone cannot tell them apart. Three blocks show that both
    // Shift+Enter and the pasted U+2028 became real paragraph breaks.
    QCOMPARE(form->Memo1->document()->blockCount(), 3);

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The letters a, b, c, d and two CR LF pairs make eight bytes, exactly one block.
    QCOMPARE(form->Memo2->toPlainText(), ExpectedHex("a\r\nbc\r\nd", IDEAKey()));
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
}

void MainWindowTest::enterPressesTheFocusedButton() {
    form->Memo1->setPlainText(QStringLiteral("Enter"));
    form->Button1->setFocus();
    // The key press clicks the button directly, without the animation of an accelerator, so no
    // waiting is needed. Button2 is tried with the keypad's Enter below, which has a key code of
    // its own, different from Key_Return.
    QTest::keyClick(form->Button1, Qt::Key_Return);
    QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("Enter"));

    form->Button2->setFocus();
    QVERIFY(OpensTheKeyDialog(
        [&] { QTest::keyClick(form->Button2, Qt::Key_Enter, Qt::KeypadModifier); }));
}

// "markiert" has eight letters, so the text is the same block twice and Memo2 gets tints for it.
// Those must be visible again, pixel for pixel, once the focus leaves a selection.
void MainWindowTest::memo2ShowsItsSelectionOnlyWithTheFocus() {
    // Equal blocks, so that there are tints to keep.
    form->Memo1->setPlainText(QStringLiteral("markiertmarkiert"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Taken while Button1 has the focus from the click, so it shows the memo with its tints but
    // without focus or selection, the state compared with further down.
    const QImage unselected = form->Memo2->viewport()->grab().toImage();
    form->Memo2->setFocus();
    const QRgb highlight =
        form->Memo2->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // One pixel of exactly the highlight colour is enough. The colour comes from the palette's
    // active group, which applies while the window is active.
    const auto showsSelection = [&] {
        const QImage image = form->Memo2->viewport()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == highlight)
                    return true;
        return false;
    };
    QTest::keyClick(form->Memo2, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(showsSelection());

    // Without the focus the memo looks as if nothing were selected: the
    // marks show as they were.
    form->Button2->setFocus();
    QVERIFY(!showsSelection());
    QVERIFY(form->Memo2->viewport()->grab().toImage() == unselected);
    // Only the drawing changes: the selection is still there to copy.
    form->Memo2->setFocus();
    // Emptied first, so that the comparison cannot succeed with something copied earlier.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form->Memo2, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), form->Memo2->toPlainText());
    QVERIFY(showsSelection());
}

// In Memo1 a Tab is text and the focus stays, so the round through the other controls starts from
// Button1. It ends at Memo1, and Shift+Tab from there leads back to Memo3. The boxes and panels
// around the controls must not become stops of their own.
void MainWindowTest::tabOrder() {
    form->Memo1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(form->Memo1->hasFocus());
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("\t"));

    form->Button1->setFocus();
    for (QWidget* next : std::initializer_list<QWidget*>{form->Button2, form->Button3, form->Memo2,
                                                         form->Memo3, form->Memo1}) {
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
    // Memo2 has the focus but takes no typing, so the hex must stay what the pass wrote.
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

    // Cursor, anchor and the undo state are read in the initialiser list, before Take() runs,
    // because its Ctrl+A moves the cursor and the anchor. A MemoView therefore changes what it
    // looks at: the memo ends up focused with its whole text selected, and the clipboard is
    // overwritten.
    explicit MemoView(QPlainTextEdit* memo)
        : cursor(memo->textCursor().position()), anchor(memo->textCursor().anchor()),
          undo(memo->document()->isUndoAvailable()), redo(memo->document()->isRedoAvailable()) {
        Take(memo);
    }
    // The hex memo holds no document: nothing to undo or redo.
    explicit MemoView(HexView* memo)
        : cursor(static_cast<int>(memo->Position())), anchor(static_cast<int>(memo->Anchor())),
          undo(false), redo(false) {
        Take(memo);
    }

private:
    // The pictures come before the focus and Ctrl+A, so that this selection is not in them. grab()
    // takes the whole widget, not the viewport, so the scroll bar is compared too. The old scroll
    // position is put back before the keys are sent.
    void Take(QAbstractScrollArea* memo) {
        scroll = memo->verticalScrollBar()->value();
        scrollMaximum = memo->verticalScrollBar()->maximum();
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

// The hex memo as the window had it before it drew its rows itself: a
// read-only QPlainTextEdit in its place, with its font, colours and palette.
QPlainTextEdit* HexAsPlainTextEdit(TMainForm& form) {
    auto* edit = new QPlainTextEdit;
    // A copy of the font of Memo2 with the default style strategy, whatever strategy Memo2 itself
    // uses, so that Qt shapes the text as usual.
    QFont shaped = form.Memo2->font();
    shaped.setStyleStrategy(QFont::PreferDefault);
    edit->setFont(shaped);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background-color: palette(button); color: black; }"));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    edit->setReadOnly(true);
    // Comes after setReadOnly(), which sets the interaction flags itself and would overwrite
    // these. Selecting by keyboard is needed for the Ctrl+A in MemoView.
    edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    edit->setPalette(form.Memo2->palette());
    // replaceWidget() hands back the layout item of the old widget, which the caller has to
    // delete. Memo2 itself is not deleted by this: it stays a child of the form and is hidden, so
    // that it does not lie over the new memo.
    delete form.GroupBox2Layout->replaceWidget(form.Memo2, edit);
    form.Memo2->hide();
    return edit;
}

void MainWindowTest::longTextsLookAndCopyAsWithSetPlainText() {
    // The window sets its memos its own way; they must look, scroll and copy
    // as memos with the font of the form, set through setPlainText(), do.
    // Both forms here have run no pass, so neither carries block marks.
    QString text;
    // Lines have 37 characters with a one-digit number, 38 with two digits and 39 with three, so
    // the loop stops after 157 lines at 6013 characters, enough to need scrolling. The pairs fi,
    // ff, AV and To are there because ligatures and kerning would show a difference in shaping.
    for (int line = 0; text.size() < 6000; ++line)
        text += QStringLiteral("Zeile %1: Gr\u00FC\u00DFe aus K\u00F6ln, fi ff AV To\n").arg(line);
    const Pass pass(form->Engine, MemoBytes(text));
    const QByteArray cipher = pass.CipherBytes();
    const QString decipheredText = pass.Deciphered();

    // The hex memo's rows hold whole blocks, Qt's rows whatever fits: they
    // agree at the width where the next block has just come to fit.
    for (const qsizetype groups = form->Memo2->GroupsPerRow();
         form->Memo2->GroupsPerRow() == groups && form->width() < 2000;)
        form->resize(form->width() + 1, form->height());
    // The loop widens the window pixel by pixel until the number of groups in a row changes; the
    // bound of 2000 keeps it from running on if that never happens.
    QCOMPARE(form->Memo2->GroupsPerRow() % BlockBytes, 0);

    form->Memo1->setPlainText(text);
    form->Memo2->SetBytes(cipher);
    SetMemoText(form->Memo3, MemoText(decipheredText));
    // Both memos must be longer than their view, or the scroll values and the picture of the end
    // would compare nothing.
    QVERIFY(form->Memo2->verticalScrollBar()->maximum() > 0);
    QVERIFY(form->Memo3->verticalScrollBar()->maximum() > 0);
    // Taken before the second form is shown, as that form can become the active window and take
    // the focus away.
    const MemoView hex(form->Memo2), deciphered(form->Memo3);

    TMainForm plain;
    plain.resize(form->size());
    QPlainTextEdit* plainHex = HexAsPlainTextEdit(plain);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    plain.Memo1->setPlainText(text);
    plainHex->setPlainText(form->Memo2->toPlainText());
    plain.Memo3->setPlainText(MemoText(decipheredText));

    // The second pair spells out its types because Memo3 is a PlainMemo pointer. Deduced, it would
    // have another type than the first pair, and a braced list needs one type for its elements.
    for (const auto& [view, memo] :
         {std::pair{&hex, plainHex},
          std::pair<const MemoView*, QPlainTextEdit*>{&deciphered, plain.Memo3}}) {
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
    // Compares the copied hex with the expected one too, so that the two forms cannot merely agree
    // on the same wrong text.
    QCOMPARE(hex.copied, memoBytesHex(IDEAKey()));
}

void MainWindowTest::aFailedPassIsReportedAndTheWindowGoesOn() {
    QTest::keyClicks(form->Memo1, QStringLiteral("Text"));
    // Takes the key away from the engine, so that the next pass fails. The form keeps its own key,
    // which is set again below.
    form->Engine.SetKey(nullptr);
    QString title, text;
    int boxes = 0;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        // Closes the box. Until then the click on Button1 does not return, which is why title and
        // text are stored here and compared afterwards.
        box->accept();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(boxes, 1);
    QCOMPARE(title, ApplicationTitle);
    QCOMPARE(text, QStringLiteral("Kein IDEA-Schl\u00FCssel gesetzt!"));
    // The hourglass has to go on the failing path as well.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    form->Engine.SetKey(&form->Key);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("Text"));
}

// The heights add up from fixed parts. GroupBox1: 15 above, 87 for Memo1, 33 for Panel1 and 2
// below make 137. GroupBox3: 15 + 99 + 2 = 116. GroupBox2 takes what is left, 356 - 137 - 116 =
// 103, and it alone grows or shrinks with the window.
void MainWindowTest::layoutFollowsTheWindowSize() {
    QCOMPARE(form->size(), QSize(527, 356));
    QCOMPARE(form->pos(), QPoint(262, 111));
    QCOMPARE(form->GroupBox1->geometry(), QRect(0, 0, 527, 137));
    QCOMPARE(form->GroupBox2->geometry(), QRect(0, 137, 527, 103));
    QCOMPARE(form->GroupBox3->geometry(), QRect(0, 240, 527, 116));
    // Holds for any window size: a memo leaves 2 pixels on each side, hence the width less 4, and
    // GroupBox2 loses 15 above and 2 below, hence its height less 17.
    const auto inside = [this] {
        QCOMPARE(form->Memo1->geometry(), QRect(2, 15, form->width() - 4, 87));
        QCOMPARE(form->Panel1->geometry(), QRect(2, 102, form->width() - 4, 33));
        QCOMPARE(form->Memo2->geometry(),
                 QRect(2, 15, form->width() - 4, form->GroupBox2->height() - 17));
        QCOMPARE(form->Memo3->geometry(), QRect(2, 15, form->width() - 4, 99));
    };
    inside();
    QCOMPARE(form->Button1->geometry(), QRect(8, 4, 89, 25));
    // The button's place in the panel plus that of the panel in its box: 8 + 2 and 4 + 102.
    QCOMPARE(form->Button1->mapTo(form.get(), QPoint()), QPoint(10, 106));
    QCOMPARE(form->Button2->geometry(), QRect(104, 4, 121, 25));
    QCOMPARE(form->Label1->pos(), QPoint(256, 8));
    QVERIFY(form->Label1->width() >=
            form->Label1->fontMetrics().horizontalAdvance(form->Label1->text()));

    // The style computes a group box's margins again on a change of style.
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(form->GroupBox1, &styleChange);
    // Makes the layout work out its geometry now; otherwise it would wait for a later event and
    // the next line could see the old one.
    form->GroupBox1->layout()->activate();
    QCOMPARE(form->Memo1->geometry(), QRect(2, 15, 523, 87));

    form->resize(800, 600);
    QTRY_COMPARE(form->GroupBox1->geometry(), QRect(0, 0, 800, 137));
    QCOMPARE(form->GroupBox2->geometry(), QRect(0, 137, 800, 600 - 137 - 116));
    QCOMPARE(form->GroupBox3->geometry(), QRect(0, 600 - 116, 800, 116));
    inside();

    // GroupBox2 gives up its height down to its caption and two lines of
    // Memo2; the other two keep theirs.
    form->resize(800, 100);
    // A height of 100 is less than the two fixed boxes need, so the window has to stay higher than
    // their 253 pixels.
    QTRY_VERIFY(form->height() > 137 + 116);
    QCOMPARE(form->GroupBox2->height(), form->height() - 137 - 116);
    QCOMPARE(form->GroupBox3->geometry(), QRect(0, form->height() - 116, 800, 116));
    QCOMPARE(form->Memo3->geometry(), QRect(2, 15, 796, 99));
    for (PlainMemo* memo : {form->Memo1, form->Memo3}) {
        memo->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
        QTextCursor second(memo->document()->findBlockByNumber(1));
        QVERIFY2(memo->cursorRect(second).bottom() < memo->viewport()->height(),
                 qPrintable(memo->objectName()));
    }
    HexView* hex = form->Memo2;
    // Two full rows and one byte, so that a third row exists. The character tested next is the
    // first of the second row, which must be in view down to its lower edge.
    hex->SetBytes(QByteArray(hex->GroupsPerRow() * 2 + 1, 'x'));
    QVERIFY(hex->CharacterRect(hex->GroupsPerRow() * HexGroupChars).bottom() <
            hex->viewport()->height());
    QVERIFY(hex->mapTo(form->GroupBox2, QPoint()).y() >= 15);
}

void MainWindowTest::aGeneratedKeyIsUsedByLaterPasses() {
    TypeText(form->Memo1, QStringLiteral("Schl\u00FCsseltest"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Kept from the pass under the first key, to show later that the new key really changes the
    // hex and not only the notice.
    const QString zeroHex = form->Memo2->toPlainText();

    GenerateKey(*form);
    // GenerateKey() must leave no dialog open, or the click below would not reach the main window.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(form->Label1->text().isEmpty());

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(form->Key));
    QVERIFY(form->Memo2->toPlainText() != zeroHex);
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
}

void MainWindowTest::closingTheDialogEarlyKeepsTheKey() {
    QTest::keyClicks(form->Memo1, QStringLiteral("Abbruch"));
    FakeClock::UseGaps(7, VariedGaps());
    // Closes the dialog once untouched and once after 12 presses, well short of the 64 that
    // complete a key. Escape counts as an ordinary key there: after twelve of them the dialog must
    // still be open.
    for (int presses : {0, 12}) {
        WhenModal([presses](QWidget* modal) {
            for (int i = 0; i < presses; ++i)
                QTest::keyClick(modal, Qt::Key_Escape);
            QVERIFY(modal->isVisible());
            modal->close();
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // The all-zero key is still in force, and the notice says so.
        QCOMPARE(form->Label1->text(), QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Memo2->toPlainText(), memoBytesHex(IDEAKey()));
    }
}

// Follows one key that is held from the dialog into the main window. Its repeats must be swallowed
// until it is released, and ordinary typing must work right after that.
void MainWindowTest::aKeyHeldPastTheDialogTypesNothing() {
    form->Memo1->setFocus();
    TypeText(form->Memo1, QStringLiteral("Brief"));
    FakeClock::UseGaps(7, VariedGaps());
    // Sends an event marked as auto-repeat to whatever has the focus. A held key arrives as pairs
    // of release and press, so the loops send both, and only the release without that mark at the
    // end means the key was let go.
    const auto repeat = [](QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    // The 64 presses end as one held key, repeating.
    WhenModal([&repeat](QWidget* modal) {
        // One true press and 63 repeats make the 64.
        QTest::keyPress(modal, Qt::Key_X);
        for (int i = 1; i < 64; ++i) {
            repeat(QEvent::KeyRelease);
            repeat(QEvent::KeyPress);
        }
    });
    // The slot is called directly. A mouse click would move the focus to Button2, and Memo1 would
    // then not be the control that gets it back.
    form->Button2Click(form->Button2);
    // The window manager gives the main window back its focus.
    QApplication::setActiveWindow(form.get());
    QTRY_COMPARE(QApplication::focusWidget(), form->Memo1);
    // Still held: the repeats reach Memo1 now, and type nothing.
    for (int i = 0; i < 10; ++i) {
        repeat(QEvent::KeyRelease);
        repeat(QEvent::KeyPress);
    }
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Brief"));
    // Let go, the keyboard types again.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_X);
    TypeText(form->Memo1, QStringLiteral("e"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Briefe"));
}

// Ctrl+Tab goes to the next control and Ctrl+Shift+Tab back to the one before, which from Memo1 is
// Memo3, the last in the tab order. It is the way out of a memo that takes Tab as text.
void MainWindowTest::ctrlTabLeavesMemo1() {
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form->Memo3);
    // Neither typed a tab; Tab alone still does.
    QVERIFY(form->Memo1->toPlainText().isEmpty());
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Tab);
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("\t"));
}

void MainWindowTest::theKeyDialogIsADialogOfTheMainWindow() {
    Qt::WindowFlags flags;
    QWidget* parent = nullptr;
    WhenModal([&](QWidget* modal) {
        // Read while the dialog is open and compared after the click has returned. The parent is
        // used for its address alone.
        flags = modal->windowFlags();
        parent = modal->parentWidget();
        modal->close();
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(parent, form.get());
    // Window types share bits with each other, so the type is cut out with the mask and compared
    // as a whole; testing a single bit would let other types through.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void MainWindowTest::pastingOverAMarkedTextWarnsOfNothing() {
    // The marks of the pass lie at positions of the text pasted over: Qt
    // warned that one was out of range.
    form->Memo1->setFocus();
    QTest::keyClicks(form->Memo1, QStringLiteral("Hallo Welt 12345"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("X \U0001F600 \u4E2D \u03A9"));
    form->Memo1->paste();
    // Lets the pending repaint happen inside the test, so that a warning from it counts here.
    QApplication::processEvents();
    // The pass marked a text of 16 characters and this one has seven, so marks kept at their old
    // places would lie behind its end.
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("X ? ? ?"));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
