/*
 * Drives a shown main form with synthetic keys and clicks and checks where the focus goes, how the
 * dialog behind Button2 is set up and what a paste leaves in Memo1. Qt Test calls init before each
 * test function, so the warning check is armed again each time. Each test gets its form from
 * ShownMainForm and holds it until it returns.
 */
#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "ui/Main.h"

#include <QClipboard>
#include <QTest>

#include <memory>

class WindowFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void pastingOverAMarkedTextWarnsOfNothing();
    void ctrlTabLeavesMemo1();
    void theKeyDialogIsADialogOfTheMainWindow();
};

void WindowFaultsTest::ctrlTabLeavesMemo1() {
    const auto form = ShownMainForm();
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

void WindowFaultsTest::theKeyDialogIsADialogOfTheMainWindow() {
    const auto form = ShownMainForm();
    Qt::WindowFlags flags;
    QWidget* parent = nullptr;
    // The callback closes the dialog, so it first copies the flags and the parent into locals,
    // which the checks after the click then read.
    WhenModal([&](QWidget* modal) {
        flags = modal->windowFlags();
        parent = modal->parentWidget();
        modal->close();
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(parent, form.get());
    // The window type is a value within the masked bits, and Qt::Dialog includes the Qt::Window
    // bit, so it is compared whole.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void WindowFaultsTest::pastingOverAMarkedTextWarnsOfNothing() {
    // The marks of the pass lie at positions of the text pasted over: Qt
    // warned that one was out of range.
    const auto form = ShownMainForm();
    form->Memo1->setFocus();
    QTest::keyClicks(form->Memo1, QStringLiteral("Hallo Welt 12345"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    // The emoji is two UTF-16 units but must come out as a single question mark.
    QGuiApplication::clipboard()->setText(QStringLiteral("X \U0001F600 \u4E2D \u03A9"));
    form->Memo1->paste();
    QApplication::processEvents();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("X ? ? ?"));
}

QTEST_MAIN(WindowFaultsTest)
#include "WindowFaultsTest.moc"
