/*
 * Checks how characters, plaintext bytes and eight-byte blocks map onto each other, and how a
 * pass's blocks are grouped, compared with an earlier pass, described in words and tinted. Spans
 * are half-open and count from zero, while the German descriptions count blocks, bytes and groups
 * from one. The mapping tests go from characters to bytes and back. The PassBlocks tests build
 * ciphertext from one letter per block, so that equal letters mean equal blocks, and pass the
 * plaintext's length separately because it decides how much of the last block is fill.
 */
#include "text/BlockMap.h"
#include "tests/QtWarnings.h"
#include "text/Codepage.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

// Lets Span be a column of the data tables, and has to stand at global scope before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(Span)

namespace {

// A ciphertext from one letter per block: block i is eight bytes of
// letters[i].
QByteArray Blocks(const char* letters) {
    QByteArray cipher;
    for (const char* c = letters; *c; ++c)
        cipher += QByteArray(BlockBytes, *c);
    return cipher;
}

// Copies a set's block numbers out of the iterator pair, so that QCOMPARE can hold them against a
// written list.
std::vector<qsizetype> Members(const PassBlocks& blocks, int set) {
    return {blocks.SetBegin(set), blocks.SetEnd(set)};
}

} // namespace

// Characters, plaintext bytes and blocks of a pass, without any widget.
class BlockMapTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, not just once per test function.
    void init() { FailOnEveryWarning(); }
    void eachCharacterHasTheBytesThePassEnciphers_data();
    void eachCharacterHasTheBytesThePassEnciphers();
    void blocksCoverTheirCharacters_data();
    void blocksCoverTheirCharacters();
    void textsThatAreNotOneBytePerCharacterHaveNoMap();
    void eachHexGroupIsItsByte();
    void theCursorTouchesTheCharacterBehindIt();
    void equalBlocksFormSetsInTheOrderTheyComeIn();
    void changedBlocksAgainstThePassBefore_data();
    void changedBlocksAgainstThePassBefore();
    void blocksInWords();
    void neighbouringSetsGetTintsOfTheirOwn_data();
    void neighbouringSetsGetTintsOfTheirOwn();
};

void BlockMapTest::eachCharacterHasTheBytesThePassEnciphers_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QStringLiteral("ABCDEFGHABCDEFGH!");
    QTest::newRow("umlauts and euro")
        << QStringLiteral("Gr\u00FC\u00DFe \u20AC \u00C4\u00D6\u00DC");
    // A break takes two bytes, CR and LF, so the characters after it shift: the first one is bytes
    // 7 and 8, and H, character 8, is byte 9.
    QTest::newRow("line breaks") << QStringLiteral("ABCDEFG\nH\n\nIJ\n");
    // Separators that stand in the string as themselves instead of as \n must still own just the
    // bytes that MemoBytes() gives them.
    QTest::newRow("raw separators") << QStringLiteral("ab\u2029cd\u2028ef");
    QTest::newRow("only breaks") << QStringLiteral("\n\n\n\n\n\n\n\n\n");
}

void BlockMapTest::eachCharacterHasTheBytesThePassEnciphers() {
    QFETCH(QString, text);
    const QByteArray bytes = MemoBytes(text);
    const auto map = TextByteMap::FromMemoText(text);
    // QVERIFY leaves the function when there is no map, so the dereferences below are reached only
    // with one.
    QVERIFY(map);
    QCOMPARE(map->Characters(), text.size());
    QCOMPARE(map->Bytes(), bytes.size());
    for (qsizetype p = 0; p < text.size(); ++p) {
        const Span own = map->BytesOf(p);
        // Encoding one character alone must give the same bytes as its share of the whole text.
        // This ties the map to MemoBytes() instead of to a second table of widths.
        QCOMPARE(bytes.mid(own.First, own.End - own.First), MemoBytes(text.mid(p, 1)));
        QCOMPARE(map->CharactersOf(own), (Span{p, p + 1}));
        // Half a line break still leads to the whole character: CR alone and LF alone both give
        // the same one-character span.
        for (qsizetype b = own.First; b < own.End; ++b)
            QCOMPARE(map->CharactersOf({b, b + 1}), (Span{p, p + 1}));
    }
    QVERIFY(map->CharactersOf({}).Empty());
}

void BlockMapTest::blocksCoverTheirCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("block");
    QTest::addColumn<Span>("characters");
    const QString breakAtBoundary = QStringLiteral("ABCDEFG\nHIJKLM\nN");
    QTest::newRow("first block") << QStringLiteral("ABCDEFGHABCDEFGH!") << qsizetype{0}
                                 << Span{0, 8};
    QTest::newRow("last, partly filled")
        << QStringLiteral("ABCDEFGHABCDEFGH!") << qsizetype{2} << Span{16, 17};
    // CR is byte 7, LF byte 8: the line break belongs to both blocks.
    QTest::newRow("CR ends block 1") << breakAtBoundary << qsizetype{0} << Span{0, 8};
    // Block 1 is bytes 8 to 15. It begins with the LF of character 7 and ends with the CR of the
    // second break, character 14, so both breaks count in full.
    QTest::newRow("LF begins block 2") << breakAtBoundary << qsizetype{1} << Span{7, 15};
    QTest::newRow("break wholly inside") << QStringLiteral("AB\nCDE") << qsizetype{0} << Span{0, 6};
    // Nine characters make nine bytes, so x is byte 8 and alone in block 1. In UTF-8 it would be
    // byte 17.
    QTest::newRow("umlauts one byte each")
        << QStringLiteral("\u00E4\u00F6\u00FC\u20AC\u00DF\u00C4\u00D6\u00DCx") << qsizetype{1}
        << Span{8, 9};
}

void BlockMapTest::blocksCoverTheirCharacters() {
    QFETCH(QString, text);
    QFETCH(qsizetype, block);
    QFETCH(Span, characters);
    const auto map = TextByteMap::FromMemoText(text);
    QVERIFY(map);
    // The last block ends where the text does: block 2 of 17 bytes is {16, 17}, not {16, 24}.
    const Span bytes{block * BlockBytes, std::min((block + 1) * BlockBytes, map->Bytes())};
    QCOMPARE(map->CharactersOf(bytes), characters);
    // The way back can be wider than the block, so the check below asks only that the block is
    // included. Characters 0 to 7 of the CR row own bytes 0 to 8, which touch blocks 0 and 1.
    // Taking End - 1 needs a span that isn't empty, as in every row.
    const Span back{map->BytesOf(characters.First).First, map->BytesOf(characters.End - 1).End};
    QVERIFY(BlocksOfBytes(back).First <= block && block < BlocksOfBytes(back).End);
}

void BlockMapTest::textsThatAreNotOneBytePerCharacterHaveNoMap() {
    // The emoji is a surrogate pair, two QString characters that have no byte each.
    QVERIFY(!TextByteMap::FromMemoText(QStringLiteral("a\U0001F600b")));
    // The length is given because the zero in the middle would otherwise end the string.
    QVERIFY(!TextByteMap::FromMemoText(QString::fromUtf16(u"a\u0000b", 3)));
    // A question mark that was typed is an ordinary character, although encoders often write one
    // for what they can't encode. It must not cost the text its map.
    QVERIFY(TextByteMap::FromMemoText(QStringLiteral("a?b")));
}

void BlockMapTest::eachHexGroupIsItsByte() {
    const TextByteMap hex = TextByteMap::OfHexGroups(24);
    // A group is five characters, its blank included, so 24 bytes take 120 characters and the last
    // of them, 119, belongs to byte 23.
    QCOMPARE(hex.Characters(), 24 * HexGroupChars);
    QCOMPARE(hex.Bytes(), 24);
    QCOMPARE(hex.BytesOf(0), (Span{0, 1}));
    QCOMPARE(hex.BytesOf(HexGroupChars - 1), (Span{0, 1})); // the blank is the group's
    QCOMPARE(hex.BytesOf(HexGroupChars), (Span{1, 2}));
    QCOMPARE(hex.BytesOf(24 * HexGroupChars - 1), (Span{23, 24}));
    // The second block: bytes 8 to 15, characters 40 to 79.
    QCOMPARE(hex.CharactersOf({8, 16}), (Span{BlockGroupChars, 2 * BlockGroupChars}));
    QVERIFY(hex.CharactersOf({}).Empty());
    QCOMPARE(TextByteMap::OfHexGroups(0).Bytes(), 0);
}

void BlockMapTest::theCursorTouchesTheCharacterBehindIt() {
    struct Case {
        qsizetype Anchor, Position, Length;
        Span Touched;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0, 0, 5, {0, 1}}, // at the start: the first character
             {3, 3, 5, {3, 4}},
             {5, 5, 5, {4, 5}}, // at the end: the last one
             {1, 4, 5, {1, 4}}, // a selection: what it holds
             {4, 1, 5, {1, 4}},
             {0, 0, 0, {}}, // empty text: nothing
         }) {
        QCOMPARE(TouchedCharacters(c.Anchor, c.Position, c.Length), c.Touched);
    }
    QCOMPARE(BlocksOfBytes({7, 9}), (Span{0, 2}));
    // The end is exclusive: byte 16 would begin block 2, but the span stops before it.
    QCOMPARE(BlocksOfBytes({8, 16}), (Span{1, 2}));
    QVERIFY(BlocksOfBytes({}).Empty());
}

void BlockMapTest::equalBlocksFormSetsInTheOrderTheyComeIn() {
    // z sorts after b, but its set comes first because block 1 is a z.
    const PassBlocks blocks(Blocks("zbzcbzq"), 7 * BlockBytes, std::nullopt);
    QCOMPARE(blocks.Blocks(), 7);
    QCOMPARE(blocks.EqualSets(), 2);
    // Counts every member of a set, the first one too: three z and two b.
    QCOMPARE(blocks.RepeatedBlocks(), 5);
    QCOMPARE(blocks.SetSize(0), 3);
    // Blocks without an equal carry -1, here c and q.
    QCOMPARE(std::vector<int>(blocks.Sets().begin(), blocks.Sets().end()),
             (std::vector<int>{0, 1, 0, -1, 1, 0, -1}));
    QCOMPARE(Members(blocks, 0), (std::vector<qsizetype>{0, 2, 5}));
    QCOMPARE(Members(blocks, 1), (std::vector<qsizetype>{1, 4}));
    const std::vector<int> sets{0, 1, 0, -1, 1, 0, -1};
    for (qsizetype b = 0; b < 7; ++b)
        QCOMPARE(blocks.SetOf(b), sets[static_cast<std::size_t>(b)]);

    // Blocks that differ in one byte only are not equal.
    QByteArray nearly = Blocks("aa");
    nearly[15] = 'b';
    const PassBlocks none(nearly, 16, std::nullopt);
    QCOMPARE(none.EqualSets(), 0);
    QCOMPARE(none.RepeatedBlocks(), 0);
    QCOMPARE(none.SetOf(0), -1);
    QCOMPARE(none.SetOf(1), -1);
    // With nothing repeated the list is empty instead of holding a -1 per block, yet SetOf() still
    // answers for each block.
    QVERIFY(none.Sets().empty());
    QCOMPARE(PassBlocks(QByteArray(), 0, std::nullopt).Blocks(), 0);
    // A partial block at the end is none: the blocks are whole ones.
    QCOMPARE(PassBlocks(Blocks("aa") + "abc", 19, std::nullopt).Blocks(), 2);

    // Blocks of every value range, every third one a copy of an earlier one,
    // against the sets read off block by block.
    for (const int count : {3, 5000}) {
        // The count is the seed, so a failure comes back the same on the next run.
        std::mt19937_64 rng(count);
        QByteArray cipher;
        for (int b = 0; b < count; ++b) {
            // The first b that gets here is 2, so the modulo never divides by zero and the copy is
            // always of a block already written.
            const qsizetype copied = b % 3 == 2 ? static_cast<qsizetype>(rng() % b) : -1;
            const std::uint64_t value = rng();
            cipher += copied >= 0 ? cipher.mid(copied * BlockBytes, BlockBytes)
                                  : QByteArray(reinterpret_cast<const char*>(&value), BlockBytes);
        }
        const PassBlocks found(cipher, cipher.size(), std::nullopt);
        std::map<QByteArray, std::vector<qsizetype>> byValue;
        for (qsizetype b = 0; b < count; ++b)
            byValue[cipher.mid(b * BlockBytes, BlockBytes)].push_back(b);
        std::vector<std::vector<qsizetype>> sets;
        for (const auto& [value, members] : byValue)
            if (members.size() > 1)
                sets.push_back(members);
        // The map yields sets in the order of their bytes. Members ascend and no block is in two
        // sets, so sorting compares first members and gives the order of first appearance.
        std::sort(sets.begin(), sets.end());
        QCOMPARE(found.EqualSets(), static_cast<qsizetype>(sets.size()));
        for (int set = 0; set < found.EqualSets(); ++set) {
            QCOMPARE(Members(found, set), sets[static_cast<std::size_t>(set)]);
            for (const qsizetype b : sets[static_cast<std::size_t>(set)])
                QCOMPARE(found.SetOf(b), set);
        }
    }
}

void BlockMapTest::changedBlocksAgainstThePassBefore_data() {
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<bool>("hasEarlier");
    QTest::addColumn<QString>("changed"); // one x for each changed block
    // No earlier pass means nothing to compare with, so nothing has changed. An earlier pass that
    // was empty, the last row, makes every block new.
    QTest::newRow("first pass") << QByteArray() << false << QStringLiteral("....");
    QTest::newRow("same") << Blocks("abcd") << true << QStringLiteral("....");
    QTest::newRow("one block") << Blocks("abzd") << true << QStringLiteral("..x.");
    QTest::newRow("shorter before") << Blocks("ab") << true << QStringLiteral("..xx");
    // Only blocks of the present pass are marked; the two that fell away are not counted.
    QTest::newRow("longer before") << Blocks("abcdef") << true << QStringLiteral("....");
    QTest::newRow("empty before") << QByteArray() << true << QStringLiteral("xxxx");
}

void BlockMapTest::changedBlocksAgainstThePassBefore() {
    QFETCH(QByteArray, earlier);
    QFETCH(bool, hasEarlier);
    QFETCH(QString, changed);
    QByteArray cipher = Blocks("abcd");
    const PassBlocks blocks(cipher, 4 * BlockBytes,
                            hasEarlier ? std::optional(earlier) : std::nullopt);
    QString seen;
    for (qsizetype b = 0; b < blocks.Blocks(); ++b)
        seen += blocks.Changed(b) ? u'x' : u'.';
    QCOMPARE(seen, changed);
    QCOMPARE(blocks.ChangedBlocks(), changed.count(u'x'));

    // A block that differs in its last byte only has changed.
    if (hasEarlier && earlier == cipher) {
        cipher[31] = 'e';
        QVERIFY(PassBlocks(cipher, 32, earlier).Changed(3));
    }
}

void BlockMapTest::blocksInWords() {
    const QString dot = QStringLiteral(" \u00B7 ");
    const PassBlocks five(Blocks("abaca"), 35, Blocks("abxc"));
    // 35 bytes of text fill five blocks with five bytes of fill. Against the earlier abxc, the
    // third block differs and the fifth is new, so these two count as changed.
    QCOMPARE(five.Describe(2), QStringLiteral("Block 3 von 5") + dot +
                                   QStringLiteral("Bytes 17\u201324") + dot +
                                   QStringLiteral("gleiche Gruppe 1: wie Block 1 und 5") + dot +
                                   QStringLiteral("ge\u00E4ndert seit dem letzten Lauf"));
    QCOMPARE(five.Describe(4), QStringLiteral("Block 5 von 5") + dot +
                                   QStringLiteral("Bytes 33\u201335") + dot +
                                   QStringLiteral("3 Bytes Text, 5 F\u00FCllbytes (0x00)") + dot +
                                   QStringLiteral("gleiche Gruppe 1: wie Block 1 und 3") + dot +
                                   QStringLiteral("ge\u00E4ndert seit dem letzten Lauf"));
    // Without an equal block, a change or fill, only the place is left to say.
    QCOMPARE(five.Describe(1),
             QStringLiteral("Block 2 von 5") + dot + QStringLiteral("Bytes 9\u201316"));
    // The hex's last block holds 8 bytes of ciphertext, made from its text
    // and its fill; a full block reads alike on both sides.
    QCOMPARE(five.Describe(4, true),
             QStringLiteral("Block 5 von 5") + dot + QStringLiteral("Bytes 33\u201340") + dot +
                 QStringLiteral("8 Bytes Chiffretext aus 3 Bytes Text, 5 F\u00FCllbytes (0x00)") +
                 dot + QStringLiteral("gleiche Gruppe 1: wie Block 1 und 3") + dot +
                 QStringLiteral("ge\u00E4ndert seit dem letzten Lauf"));
    QCOMPARE(five.Describe(1, true), five.Describe(1));
    // The summary counts ciphertext, five blocks of eight bytes, not the 35 bytes of text.
    QCOMPARE(five.Summary(),
             QStringLiteral("40 Bytes in 5 Bl\u00F6cken; gleiche Bl\u00F6cke: 1, 3 und 5; "
                            "seit dem letzten Lauf ge\u00E4ndert: 2 Bl\u00F6cke"));

    // Each set has its number, so that no two are confused where their
    // tints repeat.
    const PassBlocks two(Blocks("abab"), 32, std::nullopt);
    QCOMPARE(two.Describe(3), QStringLiteral("Block 4 von 4") + dot +
                                  QStringLiteral("Bytes 25\u201332") + dot +
                                  QStringLiteral("gleiche Gruppe 2: wie Block 2"));

    const PassBlocks one(Blocks("a"), 1, std::nullopt);
    QCOMPARE(one.Describe(0), QStringLiteral("Block 1 von 1") + dot + QStringLiteral("Byte 1") +
                                  dot + QStringLiteral("1 Byte Text, 7 F\u00FCllbytes (0x00)"));
    QCOMPARE(one.Summary(), QStringLiteral("8 Bytes in 1 Block; keine gleichen Bl\u00F6cke"));

    // A long run names its first blocks and how many there are.
    const PassBlocks many(QByteArray(8 * 1000, 'a'), 8 * 1000, std::nullopt);
    // Five blocks are named, then the number of all the others; the block itself is not among the
    // 999. The summary further down speaks for no single block and so says 1.000.
    QCOMPARE(many.Describe(0),
             QStringLiteral("Block 1 von 1.000") + dot + QStringLiteral("Bytes 1\u20138") + dot +
                 QStringLiteral("gleiche Gruppe 1: wie Block 2, 3, 4, 5, 6, \u2026 "
                                "(999 Bl\u00F6cke)"));
    QCOMPARE(many.Describe(999),
             QStringLiteral("Block 1.000 von 1.000") + dot +
                 QStringLiteral("Bytes 7.993\u20138.000") + dot +
                 QStringLiteral("gleiche Gruppe 1: wie Block 1, 2, 3, 4, 5, \u2026 "
                                "(999 Bl\u00F6cke)"));
    QCOMPARE(many.Summary(),
             QStringLiteral("8.000 Bytes in 1.000 Bl\u00F6cken; gleiche "
                            "Bl\u00F6cke: 1, 2, 3, 4, 5, \u2026 (1.000 Bl\u00F6cke)"));

    // The picture window's words for its blocks: the same numbers, and its
    // content named as its own.
    QCOMPARE(BlockPlace(21599, 21600, 172800), QStringLiteral("Block 21.600 von 21.600") + dot +
                                                   QStringLiteral("Bytes 172.793\u2013172.800"));
    QCOMPARE(BlockPlace(1, 2, 12, u"Bilddaten"),
             QStringLiteral("Block 2 von 2") + dot + QStringLiteral("Bytes 9\u201312") + dot +
                 QStringLiteral("4 Bytes Bilddaten, 4 F\u00FCllbytes (0x00)"));
}

void BlockMapTest::neighbouringSetsGetTintsOfTheirOwn_data() {
    QTest::addColumn<QByteArray>("letters");
    QTest::addColumn<int>("tint"); // of the set of the letter m, the 13th
    // a to l are the first twelve sets and take the twelve tints in turn.
    const QByteArray twelve = "abcdefghijkl";
    // m is set 12, so its turn comes round to tint 0, which a has. Here m touches only l and x,
    // and x occurs once and has no set, so 0 is free.
    QTest::newRow("m beside no a: the tints go round") << twelve + twelve + "mxm" << 0;
    QTest::newRow("m beside a: the next tint") << twelve + twelve + "mam" << 1;
    // a and b each touch an m and take tints 0 and 1 out of the choice, which leaves 2 as the
    // next.
    QTest::newRow("m beside a and b: the next free") << twelve + twelve + "mabm" << 2;
    // Every tint beside some m, l beside the fewest.
    QTest::newRow("all taken: the fewest beside") << twelve + "xmambmcmdmemfmgmhmimjmkml" << 11;
}

void BlockMapTest::neighbouringSetsGetTintsOfTheirOwn() {
    QFETCH(QByteArray, letters);
    QFETCH(int, tint);
    const PassBlocks pass(Blocks(letters.constData()), letters.size() * BlockBytes, std::nullopt);
    QCOMPARE(pass.EqualSets(), 13);
    const std::vector<std::uint8_t> tints = SetTints(pass, 12);
    QCOMPARE(tints.size(), std::size_t{13});
    // The first twelve sets keep their own number as tint in every row, whatever stands beside
    // them; only m has to give way.
    for (int set = 0; set < 12; ++set)
        QCOMPARE(int{tints[static_cast<std::size_t>(set)]}, set);
    QCOMPARE(int{tints[12]}, tint);
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(BlockMapTest)
#include "BlockMapTest.moc"
