/*
 * Checks what ZeroKeyInForce, GenerationCompleted and NonZeroBitPairs say of an IDEAKey before,
 * during and after a key generation. A fake clock supplies the gaps in seconds between keystrokes,
 * so the expected number of non-zero pairs follows from the gaps alone. The subkeys in force
 * change only once EndGeneration has run, which both tests rely on. cleanup() calls
 * FakeClock::Restore() after each row, so a set of gaps does not outlive its test.
 */
#include "text/KeyFacts.h"
#include "cipher/IDEAKey.h"
#include "tests/FakeClock.h"
#include "tests/QtWarnings.h"

#include <QTest>

#include <vector>

// What the windows say of a key, after generations of every kind.
class KeyFactsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void cleanup() { FakeClock::Restore(); }
    void aGeneratedKey_data();
    void aGeneratedKey();
    void aGenerationGivenUpLeavesTheKeyInForce();
};

void KeyFactsTest::aGeneratedKey_data() {
    QTest::addColumn<std::vector<std::uint32_t>>("gaps");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("zero");
    QTest::newRow("a burst within one second") << std::vector<std::uint32_t>(64, 0) << 0 << true;
    QTest::newRow("pauses of four seconds") << std::vector<std::uint32_t>(64, 4) << 0 << true;
    std::vector<std::uint32_t> one(64, 0);
    // A single gap that is no multiple of four is enough to end the zero key.
    one[17] = 1;
    QTest::newRow("one second crossed") << one << 1 << false;
    QTest::newRow("pauses of one to three seconds")
        << std::vector<std::uint32_t>(64, 3) << 64 << false;
    std::vector<std::uint32_t> mixed;
    for (std::uint32_t i = 0; i < 64; ++i)
        mixed.push_back(i % 4);
    // The gaps run 0, 1, 2, 3 sixteen times over; the 16 zeros drop out, which leaves 64 - 16 =
    // 48.
    QTest::newRow("every value in turn") << mixed << 48 << false;
}

void KeyFactsTest::aGeneratedKey() {
    QFETCH(std::vector<std::uint32_t>, gaps);
    QFETCH(int, pairs);
    QFETCH(bool, zero);
    FakeClock::UseGaps(5000, gaps);
    IDEAKey key;
    QVERIFY(ZeroKeyInForce(key));
    key.BeginGeneration();
    QVERIFY(!GenerationCompleted(key));
    for (std::size_t n = 0; n < gaps.size(); ++n)
        key.AddKeystroke();
    key.EndGeneration();
    QVERIFY(GenerationCompleted(key));
    QCOMPARE(NonZeroBitPairs(key), pairs);
    QCOMPARE(ZeroKeyInForce(key), zero);
}

void KeyFactsTest::aGenerationGivenUpLeavesTheKeyInForce() {
    FakeClock::UseGaps(5000, std::vector<std::uint32_t>(10, 3));
    IDEAKey key;
    key.BeginGeneration();
    for (int n = 0; n < 10; ++n)
        key.AddKeystroke();
    // The user key has bits now; the subkeys in force are still those of zero.
    QVERIFY(!GenerationCompleted(key));
    QVERIFY(ZeroKeyInForce(key));
    QCOMPARE(NonZeroBitPairs(key), 0);
}

QTEST_MAIN(KeyFactsTest)
#include "KeyFactsTest.moc"
