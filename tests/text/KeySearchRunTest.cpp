#include "text/KeySearchRun.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/KeyOrder.h"
#include "tests/FakeClock.h"
#include "tests/QtWarnings.h"

#include <QTest>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// A key generation on the clock: the dialog opened at open, the 64 key
// presses at the given moments, each read in whole seconds.
void Generate(IDEAKey& key, double open, const std::vector<double>& presses) {
    std::vector<std::uint32_t> readings{static_cast<std::uint32_t>(std::floor(open))};
    for (const double t : presses)
        readings.push_back(static_cast<std::uint32_t>(std::floor(t)));
    FakeClock::Use(readings);
    key.BeginGeneration();
    while (key.AddKeystroke()) {
    }
    key.EndGeneration();
}

// 64 presses, the first at first, then one every interval seconds.
std::vector<double> Steady(double first, double interval) {
    std::vector<double> presses;
    for (int n = 0; n < 64; ++n)
        presses.push_back(first + n * interval);
    return presses;
}

KnownBlock Known(const IDEAKey& key, const char* text) {
    KnownBlock block;
    std::memcpy(block.Plain, text, 8);
    IDEAEngine::CipherBlock(block.Plain, block.Cipher, key.EncryptSubkeys());
    return block;
}

// The key at place rank of the order, with its subkeys.
void KeyAtPlace(IDEAKey& key, KeyOrder::Rank rank) {
    KeyOrder::KeyAt(rank, key.UserKey);
    key.ExpandKey();
}

} // namespace

// The search on every core, on keys as key presses make them.
class KeySearchRunTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void cleanup() { FakeClock::Restore(); }
    void findsAGeneratedKeyWhereTheOrderPutsIt_data();
    void findsAGeneratedKeyWhereTheOrderPutsIt();
    void placesOfKeysTooLateToSearchHere();
    void aKeyLateInTheOrderIsNotFoundWithinTheLimits();
    void theSecondBlockRulesOutAChanceHit();
    void cancelStopsAtOnce();
    void theKnownBlocksOfAPass();
};

void KeySearchRunTest::findsAGeneratedKeyWhereTheOrderPutsIt_data() {
    QTest::addColumn<double>("open");
    QTest::addColumn<std::vector<double>>("presses");
    QTest::addColumn<qulonglong>("rank");

    // Pauses of four seconds give only zero pairs: the first key tried.
    QTest::newRow("a steady rhythm of four seconds") << 1000.0 << Steady(1004.0, 4) << 0ull;
    // 32 presses a second from 1000.5: press 17 (pair 16) crosses into
    // 1001, press 49 (pair 48) into 1002. Two seconds, as two pairs of 1,
    // come first among the keys of sum 2, after the 65 of sums 0 and 1;
    // among the sets of two presses, {16, 48} has 16 + (48 choose 2) = 1144
    // before it.
    QTest::newRow("a burst of two seconds") << 1000.0 << Steady(1000.5, 1.0 / 32) << 1209ull;
    // The key pressed 2.5 seconds after the dialog opened, then held,
    // repeating 30 times a second: pair 0 is 2, pairs 15 and 45 are 1, four
    // seconds. 47905 keys have sums below 4, then come the 64 choose 4 =
    // 635376 sets of four 1s; of the three arrangements of 2, 1, 1 the one
    // with the 2 earliest comes first; {0, 15, 45} has 0 + (15 choose 2) +
    // (45 choose 3) = 14295 before it.
    QTest::newRow("a held key") << 1000.0 << Steady(1002.5, 1.0 / 30) << 697576ull;
    // Every four seconds, but press 6 (pair 5) a second late: pair 5 is 1
    // and pair 6, three seconds on, is 3, four seconds too. After the
    // 3 * 41664 keys of three pairs, two pairs: 3 and 1, 2 and 2, then 1 and
    // 3, each on 2016 sets of presses; {5, 6} has 5 + 15 before it.
    std::vector<double> missed = Steady(1004.0, 4);
    missed[5] += 1;
    QTest::newRow("a beat missed")
        << 1000.0 << missed << 47905ull + 635376 + 3 * 41664 + 2 * 2016 + 20;
}

void KeySearchRunTest::findsAGeneratedKeyWhereTheOrderPutsIt() {
    QFETCH(double, open);
    QFETCH(std::vector<double>, presses);
    QFETCH(qulonglong, rank);
    IDEAKey key;
    Generate(key, open, presses);
    QCOMPARE(static_cast<qulonglong>(KeyOrder::RankOf(key.UserKey)), rank);

    // With a second block and without.
    const KnownBlock first = Known(key, "Sehr gee");
    const KnownBlock second = Known(key, "hrte Dam");
    for (const auto& confirm : {std::optional<KnownBlock>(second), std::optional<KnownBlock>()}) {
        KeySearchRun search(first, confirm, {60s, 1'000'000});
        search.Wait();
        const KeySearchRun::Progress progress = search.Now();
        QCOMPARE(progress.State, KeySearchRun::Outcome::Found);
        QCOMPARE(search.FoundRank(), rank);
        std::uint8_t found[16];
        search.FoundKey(found);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(found), 16),
                 QByteArray(reinterpret_cast<const char*>(key.UserKey), 16));
        QVERIFY(progress.Tried > rank);
        QVERIFY(search.FoundAfter() <= progress.Elapsed);
    }
}

void KeySearchRunTest::placesOfKeysTooLateToSearchHere() {
    using KeyOrder::Rank;
    // Eight presses a second from 1000.5 cross into a new second at presses
    // 4, 12, ..., 60: eight pairs of 1, first among the keys of sum 8, after
    // the 1326824785 of smaller sums. Their set of presses has
    // (4 choose 1) + (12 choose 2) + ... + (60 choose 8) = 2699863134 before it.
    QVERIFY(KeyOrder::FirstWith(8) == 1326824785u);
    const Rank burst = 1326824785u + 2699863134u;
    // A press a second: 64 pairs of 1, the first key of sum 64; a press
    // every three seconds: 64 pairs of 3, the last key of all.
    const Rank everySecond = KeyOrder::FirstWith(64);
    const Rank everyThird = ~Rank{0};
    struct Case {
        const char* what;
        std::vector<double> presses;
        Rank rank;
    };
    const Case cases[] = {
        {"a burst of eight seconds", Steady(1000.5, 1.0 / 8), burst},
        {"a press every second", Steady(1001.0, 1), everySecond},
        {"a press every three seconds", Steady(1003.0, 3), everyThird},
    };
    for (const Case& c : cases) {
        IDEAKey key;
        Generate(key, 1000.0, c.presses);
        QVERIFY2(KeyOrder::RankOf(key.UserKey) == c.rank, c.what);
        std::uint8_t back[16];
        KeyOrder::KeyAt(c.rank, back);
        QVERIFY2(std::memcmp(back, key.UserKey, 16) == 0, c.what);
    }
    QCOMPARE(std::lround(KeyOrder::StrengthBits(burst)), 32l);

    // Pauses of one, two and three seconds in turn add up to 127 seconds:
    // nearly every key adds up to fewer, so the key is worth almost 128 bits.
    std::vector<double> presses{1001.0};
    for (int n = 1; n < 64; ++n)
        presses.push_back(presses.back() + 1 + n % 3);
    IDEAKey key;
    Generate(key, 1000.0, presses);
    const Rank rank = KeyOrder::RankOf(key.UserKey);
    QCOMPARE(KeyOrder::SecondsAt(rank), 127);
    QVERIFY(KeyOrder::StrengthBits(rank) > 127.99);
}

void KeySearchRunTest::aKeyLateInTheOrderIsNotFoundWithinTheLimits() {
    // A press every second gives 64 pairs of 1: after all 4^64 - 3^64 keys
    // with a zero pair.
    IDEAKey key;
    Generate(key, 1000.0, Steady(1001.0, 1));
    const KnownBlock block = Known(key, "Sehr gee");

    KeySearchRun counted(block, std::nullopt, {60s, 100'000});
    counted.Wait();
    QCOMPARE(counted.Now().State, KeySearchRun::Outcome::NotFound);
    QCOMPARE(counted.Now().Tried, 100'000ull);

    KeySearchRun timed(block, std::nullopt, {300ms});
    timed.Wait();
    const KeySearchRun::Progress progress = timed.Now();
    QCOMPARE(progress.State, KeySearchRun::Outcome::NotFound);
    QVERIFY(progress.Elapsed >= 300ms);
    QVERIFY(progress.Elapsed < 5s);
    QVERIFY(progress.Tried > 0);
    QVERIFY(progress.KeysPerSecond() > 0);
    QCOMPARE(timed.Now().Elapsed, progress.Elapsed); // stays once ended
}

void KeySearchRunTest::theSecondBlockRulesOutAChanceHit() {
    // A first block that the key at place 5 gives, and a second that it does
    // not: as if that key had matched by chance.
    IDEAKey early;
    KeyAtPlace(early, 5);
    IDEAKey other;
    KeyAtPlace(other, 300);
    const KnownBlock first = Known(early, "Sehr gee");
    const KnownBlock second = Known(other, "hrte Dam");

    KeySearchRun confirmed(first, second, {60s, 1000});
    confirmed.Wait();
    QCOMPARE(confirmed.Now().State, KeySearchRun::Outcome::NotFound);
    KeySearchRun unconfirmed(first, std::nullopt, {60s, 1000});
    unconfirmed.Wait();
    QCOMPARE(unconfirmed.Now().State, KeySearchRun::Outcome::Found);
    QCOMPARE(unconfirmed.FoundRank(), 5ull);
}

void KeySearchRunTest::cancelStopsAtOnce() {
    IDEAKey key;
    Generate(key, 1000.0, Steady(1001.0, 3));
    const KnownBlock block = Known(key, "Sehr gee");
    KeySearchRun search(block, std::nullopt, {60s});
    QTRY_VERIFY(search.Now().Tried > 0);
    QCOMPARE(search.Now().State, KeySearchRun::Outcome::Running);
    const auto asked = std::chrono::steady_clock::now();
    search.Cancel();
    search.Wait();
    QVERIFY(std::chrono::steady_clock::now() - asked < 1s);
    QCOMPARE(search.Now().State, KeySearchRun::Outcome::Cancelled);
    QVERIFY(search.Now().Elapsed < 10s);

    // Ending a running search cancels it too.
    const auto begun = std::chrono::steady_clock::now();
    {
        KeySearchRun running(block, std::nullopt, {60s});
        QTRY_VERIFY(running.Now().Tried > 0);
    }
    QVERIFY(std::chrono::steady_clock::now() - begun < 10s);
}

void KeySearchRunTest::theKnownBlocksOfAPass() {
    // The last block zero-filled, as the pass enciphered it; a block the
    // ciphertext does not have is not known.
    const QByteArray plaintext("Sehr geehrte");
    QByteArray cipher;
    for (int i = 0; i < 16; ++i)
        cipher += static_cast<char>(0xA0 + i);
    const auto bytes = [](const std::uint8_t* p) {
        return QByteArray(reinterpret_cast<const char*>(p), 8);
    };
    const std::optional<KnownBlock> first = KnownBlockOf(plaintext, cipher, 0);
    const std::optional<KnownBlock> second = KnownBlockOf(plaintext, cipher, 1);
    QVERIFY(first && second);
    QCOMPARE(bytes(first->Plain), QByteArray("Sehr gee"));
    QCOMPARE(bytes(first->Cipher), cipher.left(8));
    QCOMPARE(bytes(second->Plain), QByteArray("hrte\0\0\0\0", 8));
    QCOMPARE(bytes(second->Cipher), cipher.mid(8));
    QVERIFY(!KnownBlockOf(plaintext, cipher, 2));
    QVERIFY(!KnownBlockOf(plaintext, cipher.left(8), 1));
    QVERIFY(!KnownBlockOf(plaintext, QByteArray(), 0));
}

QTEST_GUILESS_MAIN(KeySearchRunTest)
#include "KeySearchRunTest.moc"
