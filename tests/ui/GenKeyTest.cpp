/*
 * Drives the key generation dialog with synthetic key events and checks its countdown and the
 * IDEAKey it fills through the pointer given at construction. Each test that builds a form
 * declares its key first, so that the key outlives the form. Constructing the form begins a
 * generation, which reads the clock once and resets the collected bits, so a test that fakes the
 * clock does so before it builds the form. Counted presses then add two bits each, and the 64th
 * completes the 16 bytes, settles the subkeys and hides the form.
 */
#include "ui/GenKey.h"
#include "Helpers.h"
#include "cipher/IDEAKey.h"
#include "tests/QtWarnings.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <iterator>

// The key generation dialog on its own, on a key of the test's.
class GenKeyTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    // QTest runs this after a failed test too, so a faked clock does not leak into the next one.
    void cleanup() { FakeClock::Restore(); }
    void formAsDesigned();
    void countsDownAndSettlesTheKeyOnThe64thPress();
    void whichKeyPressesCount_data();
    void whichKeyPressesCount();
    void autoRepeatCountsEveryCharacter();
    void closingEarlyKeepsTheSubkeys();
    void aSecondGenerationStartsAfresh();
};

namespace {

// Copies into a std::array, which compares by value and stays a snapshot when the key changes
// later. EncryptKey must not hold more than 52 elements, or the copy runs past the end.
std::array<std::uint16_t, 52> Subkeys(const IDEAKey& key) {
    std::array<std::uint16_t, 52> subkeys;
    std::copy(std::begin(key.EncryptKey), std::end(key.EncryptKey), subkeys.begin());
    return subkeys;
}

// The encryption subkeys that a key with this user key has.
std::array<std::uint16_t, 52> SubkeysOf(const std::uint8_t (&userKey)[16]) {
    // The array reference in the signature admits only 16 bytes. ExpandKey must follow the copy,
    // as it derives the subkeys from UserKey.
    IDEAKey settled;
    std::copy(std::begin(userKey), std::end(userKey), settled.UserKey);
    settled.ExpandKey();
    return Subkeys(settled);
}

} // namespace

void GenKeyTest::formAsDesigned() {
    IDEAKey key;
    TGenKeyForm form(nullptr, &key);
    QCOMPARE(form.windowTitle(), QStringLiteral("Schl\u00FCsselgenerierung"));
    QCOMPARE(form.pos(), QPoint(264, 180));
    QCOMPARE(form.minimumSize(), QSize(321, 63));
    QCOMPARE(form.maximumSize(), QSize(321, 63));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form.Label2->text(), QStringLiteral("64"));
    QCOMPARE(form.Remaining, 64);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Both labels show all of their text in the fixed client area.
    for (QLabel* label : {form.Label1, form.Label2}) {
        QVERIFY(label->geometry().left() >= 0);
        QVERIFY(label->geometry().right() < 321);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }
}

void GenKeyTest::countsDownAndSettlesTheKeyOnThe64thPress() {
    FakeClock::UseGaps(1000, VariedGaps());
    IDEAKey key;
    TGenKeyForm form(nullptr, &key);
    QCOMPARE(FakeClock::Next, std::size_t{1}); // the generation has begun
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int n = 1; n <= 63; ++n) {
        QTest::keyClick(&form, 'a' + n % 26);
        QCOMPARE(form.Label2->text(), QString::number(64 - n));
        // One reading by the constructor plus one for each press: after the 63rd, Next is 64.
        QCOMPARE(FakeClock::Next, std::size_t(n) + 1); // one keystroke each
        QVERIFY(form.isVisible());
    }
    QTest::keyClick(&form, 'z');
    QVERIFY(!form.isVisible());
    // The last press closes the form without writing a 0, so the label keeps what the 63rd left.
    QCOMPARE(form.Label2->text(), QStringLiteral("1"));

    // The generation is ended: the subkeys are those of the new user key.
    QVERIFY(Subkeys(key) != Subkeys(IDEAKey()));
    // Expanding the finished user key afresh must give the same subkeys; bits collected without a
    // final ExpandKey would fail here.
    QCOMPARE(Subkeys(key), SubkeysOf(key.UserKey));
}

void GenKeyTest::whichKeyPressesCount_data() {
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text"); // what X11 gives the key press
    QTest::addColumn<bool>("counts");
    const int none = Qt::NoModifier;
    const auto typed = [](const char* text) { return QString::fromLatin1(text); };
    QTest::newRow("letter") << int(Qt::Key_A) << none << typed("a") << true;
    QTest::newRow("Ctrl+letter") << int(Qt::Key_A) << int(Qt::ControlModifier) << typed("\x01")
                                 << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << typed("\r") << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << typed("\r")
                                  << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << typed("\x1b") << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << typed("\b") << true;
    QTest::newRow("blank") << int(Qt::Key_Space) << none << typed(" ") << true;
    // From here on the presses do not count. Tab, Alt+letter and both Deletes carry text all the
    // same, so having text is not enough to count.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << typed("\t") << false;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << typed("")
                               << false;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << typed("") << false;
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier) << typed("") << false;
    QTest::newRow("cursor key") << int(Qt::Key_Left) << none << typed("") << false;
    QTest::newRow("function key") << int(Qt::Key_F1) << none << typed("") << false;
    QTest::newRow("Alt+letter") << int(Qt::Key_A) << int(Qt::AltModifier) << typed("a") << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << typed("\x7f") << false;
    QTest::newRow("keypad Delete")
        << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << typed("\x7f") << false;
}

void GenKeyTest::whichKeyPressesCount() {
    QFETCH(int, keyCode);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, counts);
    IDEAKey key;
    TGenKeyForm form(nullptr, &key);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // keyClick would derive the text itself; this call passes the row's own. A click is press and
    // release, and the pair may count once at most.
    QTest::sendKeyEvent(QTest::Click, &form, Qt::Key(keyCode), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form.Label2->text(), counts ? QStringLiteral("63") : QStringLiteral("64"));
    QCOMPARE(key.BitShift, counts ? 2u : 0u);
    QVERIFY(form.isVisible());
}

void GenKeyTest::autoRepeatCountsEveryCharacter() {
    IDEAKey key;
    TGenKeyForm form(nullptr, &key);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 5; ++i) {
        // The first event is a plain press, the four after it are flagged as auto-repeat; all five
        // count, 64 - 5 = 59.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), i > 0);
        QApplication::sendEvent(&form, &repeat);
    }
    QCOMPARE(form.Label2->text(), QStringLiteral("59"));
}

void GenKeyTest::closingEarlyKeepsTheSubkeys() {
    FakeClock::UseGaps(500, VariedGaps());
    IDEAKey key;
    const auto before = Subkeys(key);
    {
        TGenKeyForm form(nullptr, &key);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&form, 'q');
        form.close();
        QCOMPARE(form.Label2->text(), QStringLiteral("54"));
    }
    // The form is destroyed by now, so this covers its destructor as well as close().
    QCOMPARE(Subkeys(key), before);
    // Ten presses give 20 bits: two full bytes and four bits of the third.
    QCOMPARE(key.BytePos, 2u);
}

void GenKeyTest::aSecondGenerationStartsAfresh() {
    IDEAKey key;
    FakeClock::UseGaps(0, std::vector<std::uint32_t>(64, 3));
    {
        TGenKeyForm form(nullptr, &key);
        form.show();
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(&form, 'a');
        QVERIFY(!form.isVisible());
    }
    // Makes sure the first run left something behind, or the check for zeros below would prove
    // nothing.
    QVERIFY(key.UserKey[0] != 0);

    FakeClock::UseGaps(0, VariedGaps());
    TGenKeyForm form(nullptr, &key);
    QCOMPARE(form.Label2->text(), QStringLiteral("64"));
    // No key has been pressed yet, so constructing the form alone must reset the position and the
    // user key.
    QCOMPARE(key.BytePos, 0u);
    QCOMPARE(key.BitShift, 0u);
    QVERIFY(std::all_of(std::begin(key.UserKey), std::end(key.UserKey),
                        [](std::uint8_t b) { return b == 0; }));
    form.show();
    for (int i = 0; i < 64; ++i)
        QTest::keyClick(&form, 'a');
    QVERIFY(!form.isVisible());
    QCOMPARE(Subkeys(key), SubkeysOf(key.UserKey));
}

QTEST_MAIN(GenKeyTest)
#include "GenKeyTest.moc"
