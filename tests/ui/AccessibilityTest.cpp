#include "Helpers.h"
#include "ScreenReader.h"
#include "tests/QtWarnings.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <QToolTip>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <memory>

// The program as a screen reader meets it: the events it hears while a
// learner works, the roles, names and descriptions it reads.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(ScreenReader::Listen()); }
    void init() {
        FailOnEveryWarning();
        ScreenReader::Forget();
    }
    void cleanup() { FakeClock::Restore(); }

    void aSessionHeardAsAReaderHearsIt();
    void windowsAreFramesAndDialogs();
    void theBlockAtTheCursorIsDescribed_data();
    void theBlockAtTheCursorIsDescribed();
    void theKeyDialogsCountIsHeardFromTheFocus();
};

namespace {

QAccessible::Role RoleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->role();
}

QString DescriptionOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Description);
}

} // namespace

void AccessibilityTest::aSessionHeardAsAReaderHearsIt() {
    QVERIFY(QAccessible::isActive());
    auto form = ShownMainForm();
    // Empty, then a text, then another: each pass replaces what the memos show.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo1->setFocus();
    TypeText(form->Memo1, QStringLiteral("ABCDEFGHABCDEFGH!"));
    QTest::keyClick(form->Button1, Qt::Key_I, Qt::AltModifier);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Memo2->setFocus();
    QTest::keyClick(form->Memo2, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form->Memo2, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY2(ScreenReader::Faults.isEmpty(), qPrintable(ScreenReader::Faults.join(u'\n')));
    QVERIFY(!ScreenReader::Of(form->Memo2, QAccessible::TextInserted).empty());
    QVERIFY(!ScreenReader::Of(form->Memo2, QAccessible::TextRemoved).empty());
}

void AccessibilityTest::windowsAreFramesAndDialogs() {
    auto form = ShownMainForm();
    QCOMPARE(RoleOf(form.get()), QAccessible::Window);
    form->ShowHelp();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto help = std::find_if(windows.begin(), windows.end(), [](QWidget* w) {
        return w->objectName() == QLatin1String("HelpForm");
    });
    QVERIFY(help != windows.end());
    QCOMPARE(RoleOf(*help), QAccessible::Window);
    form->Button3Click(form->Button3);
    QCOMPARE(RoleOf(form->PictureForm()), QAccessible::Window);
    QAccessible::Role dialog = QAccessible::NoRole;
    WhenModal([&dialog](QWidget* modal) {
        dialog = RoleOf(modal);
        modal->close();
    });
    form->Button2->click();
    QCOMPARE(dialog, QAccessible::Dialog);
    // The memos and buttons keep Qt's roles.
    QCOMPARE(RoleOf(form->Memo1), QAccessible::EditableText);
    QCOMPARE(RoleOf(form->Button1), QAccessible::Button);
}

void AccessibilityTest::theBlockAtTheCursorIsDescribed_data() {
    QTest::addColumn<int>("memo");
    QTest::newRow("Klartext") << 1;
    QTest::newRow("Chiffretext") << 2;
    QTest::newRow("Entschluesselter Text") << 3;
}

void AccessibilityTest::theBlockAtTheCursorIsDescribed() {
    QFETCH(int, memo);
    auto form = ShownMainForm();
    // Blocks 1 and 2 are equal; the third holds one byte of text.
    form->Memo1->setPlainText(QStringLiteral("ABCDEFGHABCDEFGH!"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QWidget* widget = memo == 1   ? static_cast<QWidget*>(form->Memo1)
                      : memo == 2 ? static_cast<QWidget*>(form->Memo2)
                                  : static_cast<QWidget*>(form->Memo3);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Home, Qt::ControlModifier);
    const QString summary = QStringLiteral("24 Bytes in 3 Bl\u00F6cken");
    QVERIFY2(
        DescriptionOf(widget).startsWith(QStringLiteral("Block 1 von 3 \u00B7 Bytes 1\u20138 "
                                                        "\u00B7 gleiche Gruppe 1: wie Block 2")),
        qPrintable(DescriptionOf(widget)));
    QVERIFY(DescriptionOf(widget).contains(summary));
    // Along the first block and into the second, as a reader's arrow keys go.
    ScreenReader::Forget();
    const int blockLength = memo == 2 ? 8 * 5 : 8;
    for (int i = 0; i < blockLength; ++i)
        QTest::keyClick(widget, Qt::Key_Right);
    QVERIFY(DescriptionOf(widget).startsWith(QStringLiteral("Block 2 von 3")));
    QVERIFY(DescriptionOf(widget).contains(summary));
    // Heard once, when the block changed, from the memo with the focus.
    const auto heard = ScreenReader::Of(widget, QAccessible::DescriptionChanged);
    QCOMPARE(heard.size(), std::size_t{1});
    QVERIFY(heard.front().Focused);
    QVERIFY(heard.front().Description.startsWith(QStringLiteral("Block 2 von 3")));
    // At the end, the cursor stands after the last block, which it tells.
    QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(DescriptionOf(widget).startsWith(QStringLiteral("Block 3 von 3")));
    // Shift+F1 shows the same words as the tooltip at the cursor.
    QTest::keyClick(widget, Qt::Key_F1, Qt::ShiftModifier);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(DescriptionOf(widget).startsWith(QToolTip::text()));
    QToolTip::hideText();
    // Edited, the plaintext has no marks and says nothing of them.
    if (memo == 1) {
        TypeText(form->Memo1, QStringLiteral("x"));
        QCOMPARE(DescriptionOf(widget), QString());
    }
}

void AccessibilityTest::theKeyDialogsCountIsHeardFromTheFocus() {
    FakeClock::UseGaps(1000, VariedGaps());
    auto form = ShownMainForm();
    const QString before = DescriptionOf(form->Button2);
    QVERIFY(before.contains(QStringLiteral("0 der 64 Bitpaare")));
    QObject* counter = nullptr;
    bool focused = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TGenKeyForm*>(modal);
        counter = dialog;
        focused = QApplication::focusWidget() == dialog;
        // Typed at the focus, as the keyboard types.
        for (int n = 0; n < 64; ++n)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    });
    form->Button2->click();
    QVERIFY(focused);
    QStringList counted;
    for (const HeardEvent& e : ScreenReader::Of(counter, QAccessible::DescriptionChanged))
        if (e.Focused)
            counted << e.Description;
    QCOMPARE(counted.size(), 63);
    QVERIFY(counted.front().endsWith(QStringLiteral("Noch 63 Tastendr\u00FCcke.")));
    QVERIFY(counted.back().endsWith(QStringLiteral("Noch 1 Tastendr\u00FCcke.")));
    // The new key's worth is told where the focus returns.
    const QString after = DescriptionOf(form->Button2);
    QVERIFY(after != before);
    const auto told = ScreenReader::Of(form->Button2, QAccessible::DescriptionChanged);
    QVERIFY(std::any_of(told.begin(), told.end(),
                        [&](const HeardEvent& e) { return e.Description == after; }));
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
