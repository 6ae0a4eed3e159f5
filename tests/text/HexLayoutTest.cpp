#include "text/HexLayout.h"
#include "tests/QtWarnings.h"

#include <QTest>

Q_DECLARE_METATYPE(Span)
Q_DECLARE_METATYPE(HexLayout::Move)

namespace {

// Whole pixels make the cases easy to read: a character 8 wide, a row 13
// high, the text 4 in from the frame.
constexpr HexLayout::Font Even{8, 10, 3, 0};
// Liberation Mono at 8 points, as the hex memo shows it: a row is the
// rounded-up 12.453125 pixels, 13.
constexpr HexLayout::Font Mono{6.59375, 9.15625, 3.296875, 0};

// Two groups a row: 80 pixels hold 4 + 9 characters + 4 and a blank that
// hangs over.
HexLayout TwoPerRow(qsizetype bytes, qsizetype top = 0, int height = 100) {
    return HexLayout(Even, QSize(80, height), bytes, top);
}

} // namespace

// The hex memo's rows, cells, moves and scroll range, without a widget.
class HexLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void aRowHoldsTheGroupsWhoseWordsFit_data();
    void aRowHoldsTheGroupsWhoseWordsFit();
    void rowsSplitTheText();
    void pointsFindTheirCharacters_data();
    void pointsFindTheirCharacters();
    void theScrollRangeCountsRows_data();
    void theScrollRangeCountsRows();
    void keysMoveTheCursor_data();
    void keysMoveTheCursor();
};

void HexLayoutTest::aRowHoldsTheGroupsWhoseWordsFit_data() {
    QTest::addColumn<qreal>("advance");
    QTest::addColumn<int>("width");
    QTest::addColumn<qsizetype>("groups");
    QTest::newRow("no room: still one") << 8.0 << 8 << qsizetype{1};
    QTest::newRow("one word exactly") << 8.0 << 40 << qsizetype{1};
    QTest::newRow("a pixel short of two") << 8.0 << 79 << qsizetype{1};
    QTest::newRow("two, the blank hanging over") << 8.0 << 80 << qsizetype{2};
    QTest::newRow("seven: no whole block") << 8.0 << 288 << qsizetype{7};
    // Where a whole block fits, whole blocks: never a block split between rows.
    QTest::newRow("eight: one block") << 8.0 << 328 << qsizetype{8};
    QTest::newRow("ten: one block") << 8.0 << 408 << qsizetype{8};
    QTest::newRow("a pixel short of two blocks") << 8.0 << 639 << qsizetype{8};
    QTest::newRow("two blocks") << 8.0 << 640 << qsizetype{16};
    // Counted in 1/64 pixels: 29 characters of 6.59375 are 191.22 pixels.
    QTest::newRow("fractional, short") << 6.59375 << 199 << qsizetype{5};
    QTest::newRow("fractional, fits") << 6.59375 << 200 << qsizetype{6};
}

void HexLayoutTest::aRowHoldsTheGroupsWhoseWordsFit() {
    QFETCH(qreal, advance);
    QFETCH(int, width);
    QFETCH(qsizetype, groups);
    const HexLayout layout({advance, 10, 3, 0}, QSize(width, 100), 100, 0);
    QCOMPARE(layout.GroupsPerRow(), groups);
    QCOMPARE(layout.RowStart(1), groups * HexGroupChars);
}

void HexLayoutTest::rowsSplitTheText() {
    const HexLayout five = TwoPerRow(5);
    QCOMPARE(five.Length(), 25);
    QCOMPARE(five.RowCount(), 3);
    QCOMPARE(five.RowStart(1), 10);
    QCOMPARE(five.RowEnd(2), 25);
    QCOMPARE(five.RowOf(9), 0);
    QCOMPARE(five.RowOf(10), 1);
    QCOMPARE(five.RowOf(25), 2); // the end of the text is on the last row
    QCOMPARE(five.RowTop(0), 4.0);
    QCOMPARE(five.RowTop(1), 17.0);
    QCOMPARE(five.CharacterRect(12), QRectF(20, 17, 8, 13));
    QCOMPARE(five.VisibleCharacters(), (Span{0, 25}));
    // An empty text is one empty row.
    QCOMPARE(TwoPerRow(0).RowCount(), 1);
    QVERIFY(TwoPerRow(0).VisibleCharacters().Empty());

    // Scrolled, the row above ends at the text's own height, short of the
    // rounded one: 0.546875 of it shows.
    QCOMPARE(HexLayout(Mono, QSize(200, 100), 100, 1).RowTop(1), 13 - 12.453125);
    QCOMPARE(HexLayout(Mono, QSize(200, 100), 100, 1).RowTop(3), 26 + 13 - 12.453125);
    QCOMPARE(TwoPerRow(20, 1).RowTop(1), 0.0);
    // In view: the rows from the top that reach into the viewport, one more
    // for a part.
    QCOMPARE(TwoPerRow(20, 0).VisibleCharacters(), (Span{0, 90}));
    QCOMPARE(TwoPerRow(20, 4).VisibleCharacters(), (Span{40, 100}));
}

void HexLayoutTest::pointsFindTheirCharacters_data() {
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<qsizetype>("character");
    QTest::addColumn<qsizetype>("position");
    // Five bytes, two a row: rows of 10, 10 and 5 characters.
    QTest::newRow("first cell") << QPointF(4, 4) << qsizetype{0} << qsizetype{0};
    QTest::newRow("in the margin") << QPointF(3.9, 4) << qsizetype{-1} << qsizetype{0};
    QTest::newRow("above the first row") << QPointF(10, 3.9) << qsizetype{-1} << qsizetype{0};
    QTest::newRow("left half: before") << QPointF(4 + 8 * 2.4, 4) << qsizetype{2} << qsizetype{2};
    QTest::newRow("right half: after") << QPointF(4 + 8 * 2.6, 4) << qsizetype{2} << qsizetype{3};
    QTest::newRow("the blank that wraps")
        << QPointF(4 + 8 * 9.9, 10) << qsizetype{9} << qsizetype{9};
    QTest::newRow("past a row that wraps") << QPointF(200, 10) << qsizetype{-1} << qsizetype{9};
    QTest::newRow("second row") << QPointF(5, 17) << qsizetype{10} << qsizetype{10};
    QTest::newRow("past the last row's end")
        << QPointF(4 + 8 * 5.2, 32) << qsizetype{-1} << qsizetype{25};
    QTest::newRow("below the text") << QPointF(10, 60) << qsizetype{-1} << qsizetype{25};
    QTest::newRow("above the view") << QPointF(10, -20) << qsizetype{-1} << qsizetype{0};
}

void HexLayoutTest::pointsFindTheirCharacters() {
    QFETCH(QPointF, point);
    QFETCH(qsizetype, character);
    QFETCH(qsizetype, position);
    const HexLayout layout = TwoPerRow(5);
    QCOMPARE(layout.CharacterAt(point), character);
    QCOMPARE(layout.PositionAt(point), position);
    if (character >= 0)
        QVERIFY(layout.CharacterRect(character).contains(point));
}

void HexLayoutTest::theScrollRangeCountsRows_data() {
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<int>("height");
    QTest::addColumn<qsizetype>("maximum");
    QTest::addColumn<qsizetype>("page");
    // Ten rows of 13 and the margins are 138 pixels; the rows that fit above
    // the bottom margin at the end of the text make the page.
    QTest::newRow("all in view") << qsizetype{20} << 200 << qsizetype{0} << qsizetype{10};
    QTest::newRow("six of ten") << qsizetype{20} << 100 << qsizetype{4} << qsizetype{6};
    QTest::newRow("a sliver: one a page") << qsizetype{20} << 10 << qsizetype{9} << qsizetype{1};
    QTest::newRow("empty") << qsizetype{0} << 100 << qsizetype{0} << qsizetype{1};
}

void HexLayoutTest::theScrollRangeCountsRows() {
    QFETCH(qsizetype, bytes);
    QFETCH(int, height);
    QFETCH(qsizetype, maximum);
    QFETCH(qsizetype, page);
    const HexLayout::Scroll range = TwoPerRow(bytes, 0, height).ScrollRange();
    QCOMPARE(range.Maximum, maximum);
    QCOMPARE(range.PageStep, page);
    // The view follows the cursor by as little as it can.
    if (page == 6) {
        QCOMPARE(TwoPerRow(bytes).TopShowing(70, page), 2);
        QCOMPARE(TwoPerRow(bytes).TopShowing(30, page), 0);
        QCOMPARE(TwoPerRow(bytes, 4).TopShowing(15, page), 1);
    }
}

void HexLayoutTest::keysMoveTheCursor_data() {
    using Move = HexLayout::Move;
    QTest::addColumn<Move>("move");
    QTest::addColumn<bool>("select");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<Span>("selected");
    QTest::addColumn<qsizetype>("to");
    // Twenty bytes, two a row: ten rows of ten characters, three a page.
    const auto row = [](const char* name, Move move, qsizetype from, qsizetype to,
                        Span selected = {}, bool select = false) {
        QTest::newRow(name) << move << select << from << selected << to;
    };
    row("right", Move::NextCharacter, 3, 4);
    row("right off a selection: its end", Move::NextCharacter, 3, 8, {3, 8});
    row("shift+right takes it further", Move::NextCharacter, 8, 9, {3, 8}, true);
    row("left off a selection: its start", Move::PreviousCharacter, 8, 3, {3, 8});
    row("next word: the next group", Move::NextWord, 3, 5);
    row("next word at a group's start", Move::NextWord, 5, 10);
    row("next word at the end", Move::NextWord, 99, 100);
    row("previous word: this group's start", Move::PreviousWord, 6, 5);
    row("previous word at a group's start", Move::PreviousWord, 5, 0);
    row("previous word at the start", Move::PreviousWord, 0, 0);
    row("down", Move::NextRow, 3, 13);
    row("down from the blank that wraps: before the next one", Move::NextRow, 9, 19);
    row("down onto the last row", Move::NextRow, 89, 99);
    row("down from the last row: the end", Move::NextRow, 93, 100);
    row("up", Move::PreviousRow, 13, 3);
    row("up from the first row: the start", Move::PreviousRow, 3, 0);
    row("home", Move::StartOfRow, 13, 10);
    row("end: before the blank that wraps", Move::EndOfRow, 13, 19);
    row("end of the last row", Move::EndOfRow, 93, 100);
    row("ctrl+home", Move::StartOfText, 55, 0);
    row("ctrl+end", Move::EndOfText, 55, 100);
    row("page down", Move::NextPage, 3, 33);
    row("page down near the end", Move::NextPage, 83, 93);
    row("page up", Move::PreviousPage, 33, 3);
    row("page up near the start", Move::PreviousPage, 13, 3);
}

void HexLayoutTest::keysMoveTheCursor() {
    QFETCH(HexLayout::Move, move);
    QFETCH(bool, select);
    QFETCH(qsizetype, from);
    QFETCH(Span, selected);
    QFETCH(qsizetype, to);
    QCOMPARE(TwoPerRow(20).Target(move, select, from, selected, 3), to);
}

QTEST_MAIN(HexLayoutTest)
#include "HexLayoutTest.moc"
