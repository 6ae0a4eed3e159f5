#include "Helpers.h"
#include "tests/QtWarnings.h"
#include "tests/text/Expected.h"
#include "text/Codepage.h"
#include "text/MarkColours.h"
#include "ui/HexView.h"
#include "ui/Main.h"
#include "ui/PlainMemo.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <array>
#include <memory>
#include <vector>

namespace {

// One decoration as a test sees it: where, its background, and whether the
// text is underlined.
struct Mark {
    int First, End;
    QColor Background;
    bool Underlined;
    bool operator==(const Mark&) const = default;
};

char* toString(const Mark& m) {
    return QTest::toString(QStringLiteral("[%1, %2) %3%4")
                               .arg(m.First)
                               .arg(m.End)
                               .arg(m.Background.name(), m.Underlined ? " underlined" : ""));
}

// The colours the window derives from its scheme, as the marks use them.
MarkColours SchemeColours(const QWidget* form) {
    const QColor face = form->palette().color(QPalette::Button);
    return MarkColours(face, HexTextColour(face, form->palette().color(QPalette::ButtonText)));
}

Mark MarkOf(qsizetype first, qsizetype end, const QTextCharFormat& format) {
    return {static_cast<int>(first), static_cast<int>(end),
            format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color()
                                                             : QColor(),
            format.fontUnderline()};
}

// Every decoration of a memo as it is, shades of every other block included.
QList<Mark> AllMarks(const Memo* memo) {
    QList<Mark> marks;
    for (const Decoration& d : memo->Decorations())
        marks.append(MarkOf(d.Characters.First, d.Characters.End, d.Format));
    return marks;
}

// The marks that say something of a block, a tint, the light or an
// underline, with the shade of every other block taken off.
QList<Mark> Marks(const Memo* memo) {
    const QWidget* widget = memo->Widget();
    const MarkColours colours = SchemeColours(widget->window());
    std::vector<QColor> faces{colours.Light()};
    for (int set = 0; set < DistinctTints; ++set)
        faces.push_back(colours.Tint(set));
    const QColor face = widget->objectName() == QLatin1String("Memo1")
                            ? widget->palette().color(QPalette::Base)
                            : widget->window()->palette().color(QPalette::Button);
    QList<Mark> marks;
    for (Mark m : AllMarks(memo)) {
        for (const QColor& c : faces)
            if (m.Background == colours.Shaded(c))
                m.Background = c;
        if (m.Background == face || m.Background == colours.Shaded(face))
            m.Background = QColor();
        if (m.Background.isValid() || m.Underlined)
            marks.append(m);
    }
    return marks;
}

QList<Mark> Spans(const QList<Mark>& marks) {
    QList<Mark> spans;
    for (const Mark& m : marks)
        spans.append({m.First, m.End, QColor(), false});
    return spans;
}

} // namespace

// The blocks of a pass marked in the main window's three memos.
class BlockMarksTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { form.reset(); }

    void equalBlocksShareOneTintInAllMemos();
    void theCursorInEachMemoLightsItsBlock();
    void aLineBreakAcrossABoundaryLightsBothBlocks();
    void editingAMemoTakesItsMarksAway();
    void aSecondPassUnderlinesTheChangedBlocks();
    void toolTipsNameTheBlock();
    void marksLeaveTextAndUndoAlone();
    void onlyWhatIsInViewIsDecorated();
    void twelveSetsGetTwelveTints();
    void everyOtherBlockIsShaded();
    void thePlainMemosDrawTheirMarksAsExtraSelectionsWould();
    void aNewKeyGreysTheTextOfTheKeyBefore();
    void everyMarkReadsInLightAndDarkSchemes_data();
    void everyMarkReadsInLightAndDarkSchemes();

private:
    std::unique_ptr<TMainForm> form;
    std::array<Memo*, 3> memos() const { return {form->Memo1, form->Memo2, form->Memo3}; }
    void pass(const QString& text) {
        form->Memo1->setPlainText(text);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }
    // The tooltip shown with the pointer on the character at position, or
    // below the text for -1.
    QString toolTipAt(Memo* memo, int position) {
        QWidget* viewport = memo->Widget()->viewport();
        QPoint point(5, viewport->height() - 3);
        if (position >= 0) {
            const QRect cell = memo->CharacterRect(position);
            // Nearer the next character's edge than its own.
            point = QPoint((cell.left() + 3 * (cell.right() + 1)) / 4, cell.center().y());
        }
        // The tooltip before goes first: one told to go lingers for a moment.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("a tooltip that does not go");
        QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Puts the cursor of memo at position the way the keyboard does.
    void moveTo(Memo* memo, int position) {
        QWidget* widget = memo->Widget();
        widget->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(widget, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < position; ++i)
            QTest::keyClick(widget, Qt::Key_Right);
    }
};

void BlockMarksTest::init() {
    FailOnEveryWarning();
    form = ShownMainForm();
    QVERIFY(form->isActiveWindow());
}

void BlockMarksTest::equalBlocksShareOneTintInAllMemos() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH!"));
    QVERIFY(form->Button1->hasFocus());
    const QList<Mark> hex = Marks(form->Memo2);
    QCOMPARE(Spans(hex), (QList<Mark>{{0, 40, {}, false}, {40, 80, {}, false}}));
    const QColor tint = hex[0].Background;
    QVERIFY(tint.isValid() && tint.lightness() > 180);
    for (PlainMemo* memo : {form->Memo1, form->Memo3})
        QCOMPARE(Marks(memo), (QList<Mark>{{0, 8, tint, false}, {8, 16, tint, false}}));
    QCOMPARE(hex[1].Background, tint);
    // The summary follows the block at the cursor.
    QVERIFY(form->Memo2->accessibleDescription().endsWith(
        QStringLiteral("\n24 Bytes in 3 Bl\u00F6cken; gleiche Bl\u00F6cke: 1 und 2")));

    // Two sets get two tints; a text without repeats gets none.
    pass(QStringLiteral("ABCDEFGHabcdefghABCDEFGHabcdefgh"));
    const QList<Mark> two = Marks(form->Memo2);
    QCOMPARE(two.size(), 4);
    QCOMPARE(two[0].Background, two[2].Background);
    QCOMPARE(two[1].Background, two[3].Background);
    QVERIFY(two[0].Background != two[1].Background);
    form->Memo1->clear();
    form->Key.UserKey[0] = 1;
    form->Key.ExpandKey();
    pass(QStringLiteral("ABCDEFGHabcdefgh"));
    pass(QStringLiteral("ABCDEFGHabcdefgh"));
    for (Memo* memo : memos())
        QVERIFY(Marks(memo).isEmpty());
    QVERIFY(form->Memo2->accessibleDescription().endsWith(
        QStringLiteral("\n16 Bytes in 2 Bl\u00F6cken; keine gleichen Bl\u00F6cke")));
}

void BlockMarksTest::theCursorInEachMemoLightsItsBlock() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH!"));
    const QColor tint = Marks(form->Memo2)[0].Background;
    struct Case {
        Memo* In;
        int Position;
    };
    // Block 3 first: its "!" and its eight groups, zero fill included.
    for (const Case& c : {Case{form->Memo2, 85}, Case{form->Memo1, 16}, Case{form->Memo3, 17}}) {
        moveTo(c.In, c.Position);
        const QColor lit = Marks(form->Memo2).last().Background;
        QVERIFY(lit.isValid() && lit != tint);
        QCOMPARE(Marks(form->Memo2).last(), (Mark{80, 120, lit, false}));
        QCOMPARE(Marks(form->Memo1).last(), (Mark{16, 17, lit, false}));
        QCOMPARE(Marks(form->Memo3).last(), (Mark{16, 17, lit, false}));
        QCOMPARE(Marks(form->Memo2).size(), 3);
    }
    // Then block 1, which has a tint: the link shows instead.
    for (Memo* memo : memos()) {
        moveTo(memo, 2);
        const QList<Mark> hex = Marks(form->Memo2);
        QCOMPARE(hex.size(), 2);
        QVERIFY(hex[0].Background != tint);
        QCOMPARE(hex[1].Background, tint);
        QCOMPARE(Marks(form->Memo1)[0].Background, hex[0].Background);
    }
    // A selection lights every block it touches.
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Marks(form->Memo2).size(), 3);
    QCOMPARE(Marks(form->Memo2)[1].Background, Marks(form->Memo2)[2].Background);

    // The focus on a button takes the link away, the tints stay.
    form->Button2->setFocus();
    QCOMPARE(Marks(form->Memo2).size(), 2);
    QCOMPARE(Marks(form->Memo2)[0].Background, tint);
}

void BlockMarksTest::aLineBreakAcrossABoundaryLightsBothBlocks() {
    // CR is byte 8 of block 1, LF byte 1 of block 2.
    pass(QStringLiteral("ABCDEFG\nXY"));
    moveTo(form->Memo1, 7);
    const QList<Mark> hex = Marks(form->Memo2);
    QCOMPARE(Spans(hex), (QList<Mark>{{0, 40, {}, false}, {40, 80, {}, false}}));
    QCOMPARE(Spans(Marks(form->Memo3)), (QList<Mark>{{0, 8, {}, false}, {7, 10, {}, false}}));
    // And from the hex: the break lights with either block.
    moveTo(form->Memo2, 41);
    QCOMPARE(Spans(Marks(form->Memo1)), (QList<Mark>{{7, 10, {}, false}}));
}

void BlockMarksTest::editingAMemoTakesItsMarksAway() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH!"));
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->Memo1, QStringLiteral("x"));
    QVERIFY(Marks(form->Memo1).isEmpty());
    QCOMPARE(Marks(form->Memo2).size(), 2); // the tints, and no link from the stale memo
    QCOMPARE(Marks(form->Memo3).size(), 2);
    QVERIFY(toolTipAt(form->Memo1, 0).isEmpty());

    moveTo(form->Memo3, 0);
    QCOMPARE(Marks(form->Memo2).size(), 2);
    QVERIFY(Marks(form->Memo1).isEmpty());
    QTest::keyClicks(form->Memo3, QStringLiteral("y"));
    QVERIFY(Marks(form->Memo3).isEmpty());
    QCOMPARE(Marks(form->Memo2).size(), 2);

    // The next pass draws all of them anew, the third block changed by the
    // "x" underlined.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(Marks(form->Memo1).size(), 3);
    QCOMPARE(Marks(form->Memo3).size(), 3);
}

void BlockMarksTest::aSecondPassUnderlinesTheChangedBlocks() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH!"));
    for (const Mark& m : Marks(form->Memo2))
        QVERIFY(!m.Underlined);
    pass(QStringLiteral("ABCDEFGHABCDEFGH?"));
    QList<Mark> hex = Marks(form->Memo2);
    QCOMPARE(hex.size(), 3);
    QVERIFY(!hex[0].Underlined && !hex[1].Underlined);
    QCOMPARE(hex[2].First, 80);
    QVERIFY(hex[2].Underlined);
    // The changed block is underlined in all three memos.
    for (PlainMemo* memo : {form->Memo1, form->Memo3}) {
        const QList<Mark> marks = Marks(memo);
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[2], (Mark{16, 17, QColor(), true}));
        QVERIFY(!marks[0].Underlined && !marks[1].Underlined);
    }

    // Under a new key every block has changed; a longer text adds new ones.
    form->Key.UserKey[5] = 9;
    form->Key.ExpandKey();
    pass(QStringLiteral("ABCDEFGHABCDEFGH?12345678"));
    hex = Marks(form->Memo2);
    QCOMPARE(hex.size(), 4);
    for (const Mark& m : hex)
        QVERIFY(m.Underlined);
}

void BlockMarksTest::toolTipsNameTheBlock() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH!"));
    pass(QStringLiteral("ABCDEFGHABCDEFGH?"));
    const QString dot = QStringLiteral(" \u00B7 ");
    struct Case {
        Memo* In;
        int Position;
        QString Text;
    };
    const QString third = QStringLiteral("Block 3 von 3") + dot + QStringLiteral("Byte 17") + dot +
                          QStringLiteral("1 Byte Text, 7 F\u00FCllbytes (0x00)") + dot +
                          QStringLiteral("ge\u00E4ndert seit dem letzten Lauf");
    // The hex names the block's 8 bytes of ciphertext.
    const QString thirdInHex = QStringLiteral("Block 3 von 3") + dot +
                               QStringLiteral("Bytes 17\u201324") + dot +
                               QStringLiteral("8 Bytes Chiffretext aus 1 Byte Text, 7 "
                                              "F\u00FCllbytes (0x00)") +
                               dot + QStringLiteral("ge\u00E4ndert seit dem letzten Lauf");
    const QString second = QStringLiteral("Block 2 von 3") + dot +
                           QStringLiteral("Bytes 9\u201316") + dot +
                           QStringLiteral("gleiche Gruppe 1: wie Block 1");
    for (const Case& c : {Case{form->Memo2, 82, thirdInHex}, Case{form->Memo2, 119, thirdInHex},
                          Case{form->Memo1, 16, third}, Case{form->Memo3, 9, second},
                          Case{form->Memo2, 40, second}})
        QCOMPARE(toolTipAt(c.In, c.Position), c.Text);

    // Below the text there is no character and no tooltip.
    QVERIFY(toolTipAt(form->Memo1, -1).isEmpty());
}

void BlockMarksTest::marksLeaveTextAndUndoAlone() {
    const IDEAKey zero;
    TypeText(form->Memo1, QStringLiteral("ABCDEFGHABCDEFGH\u20AC\u00FC"));
    const int undoSteps = form->Memo1->document()->availableUndoSteps();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    moveTo(form->Memo1, 3);
    QCOMPARE(form->Memo1->document()->availableUndoSteps(), undoSteps);
    QCOMPARE(form->Memo3->document()->availableUndoSteps(), 0);
    QCOMPARE(form->Memo2->toPlainText(), ExpectedHex(MemoBytes(form->Memo1->toPlainText()), zero));
    QCOMPARE(form->Memo3->toPlainText(), form->Memo1->toPlainText());
    QVERIFY(!Marks(form->Memo2).isEmpty());
}

void BlockMarksTest::onlyWhatIsInViewIsDecorated() {
    // "ABCDEF" and CR LF: 500 equal blocks, one a line.
    QString text;
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("ABCDEF\n");
    pass(text);
    for (Memo* memo : memos()) {
        const QList<Mark> top = Marks(memo);
        QVERIFY(!top.isEmpty());
        QVERIFY(top.size() < 100);
        QCOMPARE(top.first().First, 0);
        QScrollBar* bar = memo->Widget()->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QList<Mark> bottom = Marks(memo);
        QVERIFY(bottom.size() < 100);
        QCOMPARE(bottom.last().End, memo->Length());
        // Every line in view is marked, down to the last.
        const qsizetype first = memo->CharacterAt(QPoint(5, 2));
        QVERIFY(first >= 0);
        QVERIFY(bottom.first().First <= first);
    }
}

void BlockMarksTest::twelveSetsGetTwelveTints() {
    // Thirteen different blocks, each twice.
    QString text;
    for (int twice = 0; twice < 2; ++twice)
        for (char c = 'A'; c < 'A' + DistinctTints + 1; ++c)
            text += QString(8, QLatin1Char(c));
    // Room for all of it in every memo: only what is in view is marked.
    form->resize(1000, 800);
    pass(text);
    const int sets = DistinctTints + 1;
    for (Memo* memo : memos()) {
        const QList<Mark> marks = Marks(memo);
        QCOMPARE(marks.size(), 2 * sets);
        for (int i = 0; i < sets; ++i)
            QCOMPARE(marks[i + sets].Background, marks[i].Background);
        for (int i = 0; i < DistinctTints; ++i)
            for (int j = i + 1; j < DistinctTints; ++j)
                QVERIFY(ColourDistance(marks[i].Background, marks[j].Background) >=
                        DistinctDistance);
        // The thirteenth set lies between the twelfth and the first: its
        // tint repeats one neither of them has.
        QCOMPARE(marks[DistinctTints].Background, marks[1].Background);
        QCOMPARE(marks[0].Background, Marks(form->Memo2)[0].Background);
    }
    // Where a tint repeats, the number tells the sets apart.
    QVERIFY(toolTipAt(form->Memo1, 8 * DistinctTints + 2)
                .contains(QStringLiteral("gleiche Gruppe %1:").arg(sets)));
    QVERIFY(toolTipAt(form->Memo1, 2).contains(QStringLiteral("gleiche Gruppe 1:")));
}

void BlockMarksTest::everyOtherBlockIsShaded() {
    const MarkColours colours = SchemeColours(form.get());
    // Two equal blocks side by side are two blocks, not one band.
    pass(QStringLiteral("ABCDEFGHABCDEFGH"));
    const QColor tint = colours.Tint(0);
    QCOMPARE(AllMarks(form->Memo2),
             (QList<Mark>{{0, 40, tint, false}, {40, 80, colours.Shaded(tint), false}}));
    for (PlainMemo* memo : {form->Memo1, form->Memo3})
        QCOMPARE(AllMarks(memo),
                 (QList<Mark>{{0, 8, tint, false}, {8, 16, colours.Shaded(tint), false}}));
    QVERIFY(tint != colours.Shaded(tint));

    // Blocks without equals: every other one a shade of the memo's face.
    // A new window, so that no block has changed since a pass before.
    form = ShownMainForm();
    pass(QStringLiteral("ABCDEFGHabcdefghXYZ"));
    const QColor base = form->Memo1->palette().color(QPalette::Base);
    // The third, unshaded, has a mark all the same: the line before it.
    QCOMPARE(AllMarks(form->Memo1),
             (QList<Mark>{{8, 16, colours.Shaded(base), false}, {16, 19, QColor(), false}}));
    const QColor button = form->palette().color(QPalette::Button);
    QCOMPARE(AllMarks(form->Memo3),
             (QList<Mark>{{8, 16, colours.Shaded(button), false}, {16, 19, QColor(), false}}));
    QCOMPARE(AllMarks(form->Memo2),
             (QList<Mark>{{40, 80, colours.Shaded(button), false}, {80, 120, QColor(), false}}));
    // Every block but the first begins with a line in the boundary's colour.
    for (Memo* memo : memos())
        for (const Decoration& d : memo->Decorations())
            QCOMPARE(BoundaryOf(d.Format), d.Characters.First > 0 ? colours.Boundary() : QColor());
    // The text and what is copied stay as they are.
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("ABCDEFGHabcdefghXYZ"));
}

// The plain memos paint most marks' faces themselves: every pixel as Qt
// draws the same marks as extra selections, on a line that wraps, across
// line breaks, beside an underlined block that stays an extra selection.
void BlockMarksTest::thePlainMemosDrawTheirMarksAsExtraSelectionsWould() {
    // Qt clips each selection's glyphs to it, and so a glyph's edge that
    // reaches into the next block: a fixed-pitch font keeps glyphs in their
    // cells, so that the faces alone are compared.
    for (PlainMemo* memo : {form->Memo1, form->Memo3})
        memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->resize(1000, 800);
    QString text = QString(300, u'a') +
                   QStringLiteral("\nkurz\n\nABCDEFG\nHABCDEFGH Wort Wort Wort Wort Wort Wort");
    pass(text);
    // Block 40, "CDEFG", the line break and "H", changed: shaded and
    // underlined, an extra selection between two blocks without marks.
    text[310] = u'x';
    pass(text);
    moveTo(form->Memo3, 20);
    const QColor boundary = SchemeColours(form.get()).Boundary();
    for (PlainMemo* memo : {form->Memo1, form->Memo3}) {
        memo->setCursorWidth(0);
        // The lines between blocks, which Qt does not draw, are the memo's
        // own: over what Qt draws, they change only pixels to their colour,
        // and not at the start of a line.
        const QImage lined = memo->viewport()->grab().toImage();
        QList<Decoration> decorations;
        for (const Decoration& d : memo->Decorations())
            decorations.append({d.Characters, WithoutBoundary(d.Format)});
        memo->SetDecorations(decorations);
        QVERIFY(!memo->extraSelections().isEmpty());
        QVERIFY(memo->extraSelections().size() < decorations.size());
        const QImage drawn = memo->viewport()->grab().toImage();
        int lines = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (lined.pixel(x, y) != drawn.pixel(x, y)) {
                    QCOMPARE(lined.pixel(x, y), boundary.rgb());
                    QVERIFY(x > HexView::Margin);
                    ++lines;
                }
        QVERIFY(lines > 0);
        QList<QTextEdit::ExtraSelection> selections;
        for (const Decoration& d : decorations) {
            QTextEdit::ExtraSelection selection{QTextCursor(memo->document()), d.Format};
            selection.cursor.setPosition(static_cast<int>(d.Characters.First));
            selection.cursor.setPosition(static_cast<int>(d.Characters.End),
                                         QTextCursor::KeepAnchor);
            selections.append(selection);
        }
        memo->SetDecorations({});
        const QImage bare = memo->viewport()->grab().toImage();
        memo->setExtraSelections(selections);
        QCOMPARE(memo->viewport()->grab().toImage(), drawn);
        QVERIFY(bare != drawn);
    }
}

void BlockMarksTest::aNewKeyGreysTheTextOfTheKeyBefore() {
    pass(QStringLiteral("ABCDEFGHABCDEFGH"));
    const QString hex = form->Memo2->toPlainText();
    FakeClock::UseGaps(7, VariedGaps());
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    FakeClock::Restore();

    // The texts stay, greyed whole, without marks, and say why.
    QCOMPARE(form->Memo2->toPlainText(), hex);
    const MarkColours colours = SchemeColours(form.get());
    const QColor button = form->palette().color(QPalette::Button);
    for (Memo* memo : std::initializer_list<Memo*>{form->Memo2, form->Memo3}) {
        const QList<Decoration> marks = memo->Decorations();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].Characters, (Span{0, memo->Length()}));
        QCOMPARE(marks[0].Format.foreground().color(), colours.Faded(button));
        QVERIFY(!marks[0].Format.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(toolTipAt(memo, 3).contains(QStringLiteral("vom vorigen Schl\u00FCssel")));
    }
    QVERIFY(Marks(form->Memo1).isEmpty());

    // The next pass shows what the new key makes of the text.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(form->Memo2->toPlainText() != hex);
    QCOMPARE(Marks(form->Memo2).size(), 2);
    QVERIFY(toolTipAt(form->Memo2, 3).startsWith(QStringLiteral("Block 1 von 2")));

    // A dialog closed early changes no key and greys nothing.
    WhenModal([](QWidget* modal) { modal->close(); });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(Marks(form->Memo2).size(), 2);
}

void BlockMarksTest::everyMarkReadsInLightAndDarkSchemes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void BlockMarksTest::everyMarkReadsInLightAndDarkSchemes() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    if (dark) {
        QPalette scheme;
        scheme.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        scheme.setColor(QPalette::WindowText, Qt::white);
        scheme.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
        scheme.setColor(QPalette::Text, Qt::white);
        scheme.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        scheme.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(scheme);
        // The change reaches the windows as a posted event.
        QApplication::processEvents();
    }
    // Repeats, a changed block, the light, and boundaries between them.
    pass(QStringLiteral("ABCDEFGHABCDEFGHabcdefghabcdefghXYZ"));
    pass(QStringLiteral("ABCDEFGHABCDEFGHabcdefghabcdefghXY!"));
    moveTo(form->Memo1, 18);
    const QColor button = form->palette().color(QPalette::Button);
    const QColor hexText = form->Memo2->palette().color(QPalette::Text);
    QCOMPARE(hexText, dark ? QColor(Qt::white) : QColor(Qt::black));
    QCOMPARE(form->Memo2->palette().color(QPalette::Base), button);
    QVERIFY(ContrastRatio(hexText, button) >= ReadableContrast);
    for (Memo* memo : memos()) {
        const QList<Decoration> marks = memo->Decorations();
        QVERIFY(marks.size() >= 3);
        for (const Decoration& m : marks) {
            QVERIFY(m.Format.hasProperty(QTextFormat::BackgroundBrush) || m.Format.fontUnderline());
            if (!m.Format.hasProperty(QTextFormat::BackgroundBrush))
                continue;
            const QColor on = m.Format.background().color();
            const QColor text = m.Format.foreground().color();
            QVERIFY2(ContrastRatio(on, text) >= ReadableContrast,
                     qPrintable(on.name() + QLatin1Char(' ') + text.name()));
        }
    }
    QApplication::setPalette(before);
    QApplication::processEvents();
}

QTEST_MAIN(BlockMarksTest)
#include "BlockMarksTest.moc"
