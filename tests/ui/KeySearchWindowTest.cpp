#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "ui/KeySearch.h"
#include "ui/Main.h"

#include <QContextMenuEvent>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The gaps of a burst: 64 presses within three seconds, crossing into the
// next second at press 17 and press 49. Its key is at place 1209 of the
// order, found after 1210 keys.
std::vector<std::uint32_t> Burst() {
    std::vector<std::uint32_t> gaps(64, 0);
    gaps[16] = 1;
    gaps[48] = 1;
    return gaps;
}

} // namespace

// The window "Schlüssel suchen" from the main window: its pair, a search to
// the end, cancelled, and overtaken by a new pass or a new key.
class KeySearchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromTheHexMenuAndTheShortcut();
    void withoutAPassThereIsNothingToSearch();
    void findsAKeyTypedInABurstAndSaysWhatItIsWorth();
    void aKeyLateInTheOrderIsNotFoundAndTheShareIsSaid();
    void cancelStopsTheSearchAndTheWindowsGoOn();
    void aNewPassDuringASearchStopsItAndMakesItStale();
    void aNewKeyDuringASearchStopsItUntilTheNextPass();

private:
    // A key from key presses at these gaps, through the key dialog.
    void GenerateKey(const std::vector<std::uint32_t>& gaps);
    // The main window's pass on text.
    void Pass(const QString& text);
    TKeySearchForm* OpenSearch();
    // A search begun on a key far into the order, once it has tried keys.
    TKeySearchForm* SearchALongWay();
    std::unique_ptr<TMainForm> form;
};

void KeySearchWindowTest::init() {
    FailOnEveryWarning();
    form = ShownMainForm();
}

void KeySearchWindowTest::cleanup() {
    form.reset();
    FakeClock::Restore();
}

void KeySearchWindowTest::GenerateKey(const std::vector<std::uint32_t>& gaps) {
    FakeClock::UseGaps(7000, gaps);
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(modal, Qt::Key_X);
    });
    form->Button2Click(form->Button2);
}

void KeySearchWindowTest::Pass(const QString& text) {
    form->Memo1->setPlainText(text);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
}

TKeySearchForm* KeySearchWindowTest::OpenSearch() {
    form->ShowKeySearch();
    TKeySearchForm* search = form->KeySearchForm();
    if (search && !QTest::qWaitForWindowExposed(search))
        qWarning("the search window was not shown");
    return search;
}

TKeySearchForm* KeySearchWindowTest::SearchALongWay() {
    // A press every three seconds: 64 pairs of 3, the last key of the order.
    GenerateKey(std::vector<std::uint32_t>(64, 3));
    Pass(QStringLiteral("Sehr geehrte Damen"));
    TKeySearchForm* search = OpenSearch();
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    if (!search->Searching())
        qWarning("the search did not start");
    if (!QTest::qWaitFor([search] { return search->Label5->text() != QStringLiteral("0"); }))
        qWarning("the search tried no keys");
    return search;
}

void KeySearchWindowTest::opensFromTheHexMenuAndTheShortcut() {
    Pass(QStringLiteral("Sehr geehrte Damen"));
    bool offered = false;
    WhenPopup([&offered](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("Schl\u00FCssel suchen"))) {
                offered = true;
                action->trigger();
            }
        menu->close();
    });
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              form->Memo2->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->Memo2->viewport(), &request);
    QTRY_VERIFY(offered);
    QTRY_VERIFY(form->KeySearchForm() && form->KeySearchForm()->isVisible());
    TKeySearchForm* search = form->KeySearchForm();
    QCOMPARE(search->windowTitle(), QStringLiteral("Schl\u00FCssel suchen"));
    QVERIFY(search->Label2->text().contains(QStringLiteral("\u201ESehr gee\u201C")));
    QVERIFY(search->Label2->text().contains(
        form->Memo2->toPlainText().left(8 * 5).remove(QStringLiteral("0x")).trimmed()));
    QVERIFY(search->Label2->text().contains(QStringLiteral("am zweiten Block")));

    // Escape closes it; the shortcut shows the same window again.
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(!search->isVisible());
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->Memo1, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(form->KeySearchForm(), search);
    QVERIFY(search->isVisible());
    QVERIFY(form->Button2->toolTip().contains(QStringLiteral("Schl\u00FCssel suchen")));
}

void KeySearchWindowTest::withoutAPassThereIsNothingToSearch() {
    TKeySearchForm* search = OpenSearch();
    QVERIFY(search->Label2->text().startsWith(QStringLiteral("Noch kein Chiffretext")));
    QVERIFY(!search->Button1->isEnabled());
    // The pass brings the pair.
    Pass(QStringLiteral("Hallo"));
    QVERIFY(search->Label2->text().contains(QStringLiteral("\u201EHallo\u00B7\u00B7\u00B7\u201C")));
    QVERIFY(search->Label2->text().contains(QStringLiteral("nur diesen Block")));
    QVERIFY(search->Button1->isEnabled());
}

void KeySearchWindowTest::findsAKeyTypedInABurstAndSaysWhatItIsWorth() {
    GenerateKey(Burst());
    Pass(QStringLiteral("Sehr geehrte Damen und Herren"));
    TKeySearchForm* search = OpenSearch();
    QVERIFY(search->Button1->isEnabled());
    QCOMPARE(search->SpinBox1->value(), 60);
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    QTRY_VERIFY(!search->Searching());
    const QString result = search->Label10->text();
    QVERIFY2(result.startsWith(QStringLiteral("Gefunden nach 1.210 Schl\u00FCsseln in ")),
             qPrintable(result));
    // A screen reader reads the label's name, "Ergebnis", and its description.
    QCOMPARE(search->Label10->accessibleDescription(), result);
    // The key in its eight words.
    QString words;
    for (int w = 0; w < 8; ++w)
        words += QStringLiteral("%1 ").arg(form->Key.EncryptKey[w], 4, 16, QLatin1Char('0'));
    QVERIFY2(result.contains(QStringLiteral("Der Schl\u00FCssel: ") + words.trimmed()),
             qPrintable(result));
    // log2(1210) = 10.2
    QVERIFY(result.contains(QStringLiteral("etwa 10 Bit statt 128")));
    QVERIFY(result.contains(QStringLiteral(" Jahre (")));
    QVERIFY(search->Label5->text() != QStringLiteral("0"));
    QVERIFY(search->Label10->isEnabled());
    QVERIFY(search->Button1->isEnabled());
    QVERIFY(!search->Button2->isEnabled());

    // So quick a hit tells nothing of the speed, which is measured after it;
    // "Abbrechen" ends that too.
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    QTRY_VERIFY(search->Label10->text().contains(QStringLiteral("wird noch gemessen")));
    QVERIFY(search->Searching());
    QTest::mouseClick(search->Button2, Qt::LeftButton);
    QVERIFY(!search->Searching());
    QVERIFY(search->Label10->text().startsWith(QStringLiteral("Gefunden nach 1.210 ")));
    QVERIFY(search->Label10->text().contains(QStringLiteral("wurde nicht mehr gemessen")));
}

void KeySearchWindowTest::aKeyLateInTheOrderIsNotFoundAndTheShareIsSaid() {
    // A press every second: 64 pairs of 1.
    GenerateKey(std::vector<std::uint32_t>(64, 1));
    Pass(QStringLiteral("Sehr geehrte Damen"));
    TKeySearchForm* search = OpenSearch();
    search->SetKeyLimit(50'000);
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    QTRY_VERIFY(!search->Searching());
    // 47905 keys whose pairs add up to at most 3, then 0.3 % of the 766416
    // of sum 4.
    const QString result = search->Label10->text();
    QVERIFY2(result.startsWith(QStringLiteral("Nicht gefunden nach 50.000 Schl\u00FCsseln")),
             qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral(
                 "alle Schl\u00FCssel, deren Bitpaare zusammen h\u00F6chstens 3 ergeben, und "
                 "0,3 % derer mit der Summe 4")),
             qPrintable(result));
    QVERIFY(result.contains(QStringLiteral("Anteil von 1,47 \u00B7 10\u207B\u00B3\u2074")));
    QCOMPARE(search->Label5->text(), QStringLiteral("50.000"));
    QCOMPARE(search->ProgressBar1->value(), search->ProgressBar1->maximum());
}

void KeySearchWindowTest::cancelStopsTheSearchAndTheWindowsGoOn() {
    TKeySearchForm* search = SearchALongWay();
    QVERIFY(search->Button2->isEnabled());
    QVERIFY(!search->Button1->isEnabled());
    // The figures move while both windows take input.
    const QString tried = search->Label5->text();
    form->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo1, QStringLiteral("!"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Sehr geehrte Damen!"));
    QTRY_VERIFY(search->Label5->text() != tried);

    QTest::mouseClick(search->Button2, Qt::LeftButton);
    QVERIFY(!search->Searching());
    QVERIFY2(search->Label10->text().startsWith(QStringLiteral("Abgebrochen nach ")),
             qPrintable(search->Label10->text()));
    QVERIFY(search->Button1->isEnabled());

    // Escape stops a running search and leaves the window open; closing the
    // window stops one too.
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(!search->Searching());
    QVERIFY(search->isVisible());
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    search->close();
    QVERIFY(!search->Searching());
    QVERIFY(search->Label10->text().startsWith(QStringLiteral("Abgebrochen nach ")));
}

void KeySearchWindowTest::aNewPassDuringASearchStopsItAndMakesItStale() {
    TKeySearchForm* search = SearchALongWay();

    Pass(QStringLiteral("Liebe Anna"));
    QVERIFY(!search->Searching());
    const QString result = search->Label10->text();
    QVERIFY2(result.startsWith(QStringLiteral("Veraltet: Seither gab es einen neuen Lauf")),
             qPrintable(result));
    QVERIFY(result.contains(QStringLiteral("angehalten")));
    QVERIFY(result.contains(QStringLiteral("Abgebrochen nach ")));
    QVERIFY(!search->Label10->isEnabled());
    QVERIFY(search->Label2->text().contains(QStringLiteral("\u201ELiebe An\u201C")));
    QVERIFY(search->Button1->isEnabled());
}

void KeySearchWindowTest::aNewKeyDuringASearchStopsItUntilTheNextPass() {
    TKeySearchForm* search = SearchALongWay();

    GenerateKey(Burst());
    QVERIFY(!search->Searching());
    QVERIFY2(search->Label10->text().startsWith(
                 QStringLiteral("Veraltet: Seither gilt ein neuer Schl\u00FCssel.")),
             qPrintable(search->Label10->text()));
    // The pair is of the earlier key: no search on it.
    QVERIFY(search->Label2->text().contains(QStringLiteral("vom vorigen Schl\u00FCssel")));
    QVERIFY(!search->Button1->isEnabled());

    // The next pass brings a pair under the new key, which is found; a key
    // dialog closed early changes nothing.
    Pass(QStringLiteral("Sehr geehrte Damen"));
    QVERIFY(search->Button1->isEnabled());
    QTest::mouseClick(search->Button1, Qt::LeftButton);
    QTRY_VERIFY(!search->Searching());
    QVERIFY(search->Label10->text().startsWith(QStringLiteral("Gefunden nach 1.210 ")));
    FakeClock::UseGaps(7000, {});
    WhenModal([](QWidget* modal) { modal->close(); });
    form->Button2Click(form->Button2);
    QVERIFY(search->Label10->isEnabled());
    GenerateKey(std::vector<std::uint32_t>(64, 2));
    QVERIFY(search->Label10->text().startsWith(QStringLiteral("Veraltet: ")));
    QVERIFY(search->Label10->text().contains(QStringLiteral("Gefunden nach 1.210 ")));
}

QTEST_MAIN(KeySearchWindowTest)
#include "KeySearchWindowTest.moc"
