/*
 * Checks the memos' own drawing and layout against a reference: the hex text that HexText() or
 * ExpectedHex() gives, or a plain QPlainTextEdit with the same font and size, or pictures compared
 * pixel by pixel. init() shows a new form for each test function or data row and cleanup()
 * destroys it. Some tests put bytes straight into Memo2 with SetBytes(), others click Button1,
 * which enciphers Memo1 into Memo2 and deciphers into Memo3. Selections are read back through the
 * clipboard, which the helpers empty before each copy.
 */
#include "Helpers.h"
#include "tests/text/Expected.h"
#include "text/Codepage.h"
#include "text/Pass.h"
#include "ui/Decoration.h"
#include "ui/HexView.h"
#include "ui/Main.h"
#include "ui/PlainMemo.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace {

// Test bytes that count up by 37 modulo 256, from 11: 11, 48, 85 and so on, with the eighth
// wrapping to 14. As 37 is odd, the first 256 all differ, so a byte shown in the wrong place is
// noticed. The loop writes each byte, which the uninitialised array needs.
QByteArray Bytes(qsizetype n) {
    QByteArray bytes(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) % 256);
    return bytes;
}

QString HexOf(const QByteArray& bytes) {
    return HexText(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   static_cast<std::uint32_t>(bytes.size()));
}

// What Ctrl+A, Ctrl+C gives from widget.
QString CopyAll(QWidget* widget) {
    // The keys need the focus to act as they would for a user. The clipboard is emptied first, so
    // that a widget with nothing to select gives an empty string and not the last copy.
    widget->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// Copies what is selected now and leaves the selection alone, so that a test can extend it further
// after each check. Without a selection the result is empty.
QString Copy(HexView* view) {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

// Where each line of each paragraph of edit starts.
QList<int> LineStarts(QPlainTextEdit* edit) {
    QList<int> starts;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        // Called for its side effect: the layout of a plain text document is made on demand, and
        // asking for a block's rectangle lays the block out. Before that it may have no lines to
        // count.
        edit->document()->documentLayout()->blockBoundingRect(b);
        for (int i = 0; i < b.layout()->lineCount(); ++i)
            starts.append(b.position() + b.layout()->lineAt(i).textStart());
    }
    return starts;
}

} // namespace

// The memos' own views and layouts, each against what Qt's QPlainTextEdit
// shows of the same text.
class MemosTest : public QObject {
    Q_OBJECT

private slots:
    void init() { form = ShownMainForm(); }
    void cleanup() { form.reset(); }

    void hexCopiesAsTheHexText();
    void hexSelectsByKeysAndMouse();
    void hexOfAPassTooLongForQtsLayoutIsShown();
    void hexIsReadAsText();
    void aRowIsDrawnInRunsOfOneFormat();
    void everyPropertyOfADecorationIsDrawn_data();
    void everyPropertyOfADecorationIsDrawn();
    void theLegendDrawsALineAsTheMemosDo();
    void plainMemoWrapsAsQtDoes_data();
    void plainMemoWrapsAsQtDoes();
    void glyphsAreKeptForLongParagraphsWithinABound();
    void aTextOverTheLimitIsRefusedAndKept();

private:
    std::unique_ptr<TMainForm> form;
};

void MemosTest::hexCopiesAsTheHexText() {
    HexView* hex = form->Memo2;
    const qsizetype perRow = hex->GroupsPerRow();
    // With at least three groups in a row, the lengths perRow - 1, perRow and perRow + 1 are
    // different, non-empty cases on both sides of a row's end.
    QVERIFY(perRow > 2);
    for (qsizetype n : {qsizetype{0}, qsizetype{1}, perRow - 1, perRow, perRow + 1, 2 * perRow,
                        2 * perRow + 1, qsizetype{8}, qsizetype{16}}) {
        const QByteArray bytes = Bytes(n);
        hex->SetBytes(bytes);
        QCOMPARE(hex->Length(), n * HexGroupChars);
        // With no bytes there is nothing to select, so Ctrl+C leaves the emptied clipboard as it
        // is.
        QCOMPARE(CopyAll(hex), n == 0 ? QString() : HexOf(bytes));
        QCOMPARE(hex->toPlainText(), HexOf(bytes));
    }
}

void MemosTest::hexSelectsByKeysAndMouse() {
    HexView* hex = form->Memo2;
    const QByteArray bytes = Bytes(200);
    const QString text = HexOf(bytes);
    hex->SetBytes(bytes);
    // One row in characters, with the blank after its last group, so that character row is the
    // first of the second row.
    const qsizetype row = hex->GroupsPerRow() * HexGroupChars;
    hex->setFocus();

    // Characters, a row down, the row's end, the text's end.
    QTest::keyClick(hex, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
    // The cursor went from 0 to 1, then three steps with Shift took it to 4: characters 1 to 3.
    // The anchor stays at 1 for the next step, where the cursor goes down to 4 + row.
    QCOMPARE(Copy(hex), text.mid(1, 3));
    QTest::keyClick(hex, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(Copy(hex), text.mid(1, 3 + row));
    QTest::keyClick(hex, Qt::Key_Home);
    QTest::keyClick(hex, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(Copy(hex), text.mid(row, row - 1)); // up to the blank that wraps
    // A step by a whole group passes the blank at which End had stopped, so the selection now
    // holds the full row.
    QTest::keyClick(hex, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Copy(hex), text.mid(row, row));
    QTest::keyClick(hex, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Copy(hex), text.mid(row));
    QCOMPARE(hex->verticalScrollBar()->value(), hex->verticalScrollBar()->maximum());
    // Without Shift the selection is dropped, so the copy below finds nothing, and the view
    // scrolls back to the cursor at the top.
    QTest::keyClick(hex, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(hex->verticalScrollBar()->value(), 0);
    QCOMPARE(Copy(hex), QString());

    // A drag from the third group of the first row to the second of the next.
    const QPoint from = hex->CharacterRect(2 * HexGroupChars).center() - QPoint(2, 0);
    // Two pixels left of the middle puts the point in the left half of the character, so the
    // position before it is meant and not the one after.
    const QPoint to = hex->CharacterRect(row + HexGroupChars).center() - QPoint(2, 0);
    QTest::mousePress(hex->viewport(), Qt::LeftButton, {}, from);
    // Built by hand so that the event carries the left button as held, which is what makes the
    // movement a drag.
    QMouseEvent move(QEvent::MouseMove, to, hex->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hex->viewport(), &move);
    QTest::mouseRelease(hex->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(Copy(hex), text.mid(2 * HexGroupChars, row - HexGroupChars));
    // Shift and a click take it further; a double click takes one group.
    const QPoint further = hex->CharacterRect(row + 3 * HexGroupChars).center() - QPoint(2, 0);
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, Qt::ShiftModifier, further);
    // The anchor is still at the third group of the first row. From there to the fourth group of
    // the next is row + 3 - 2 groups, so one row and one group.
    QCOMPARE(Copy(hex), text.mid(2 * HexGroupChars, row + HexGroupChars));
    // Character 7 is in the second group, characters 5 to 9. The double click takes its four
    // visible characters and leaves out the blank.
    QTest::mouseDClick(hex->viewport(), Qt::LeftButton, {}, hex->CharacterRect(7).center());
    QCOMPARE(Copy(hex), text.mid(5, 4));
}

void MemosTest::hexOfAPassTooLongForQtsLayoutIsShown() {
    // A hex text of more than 83 million characters, which a QPlainTextEdit
    // showed as nothing at all. In lines of 1000 characters: the cost of the
    // memos' documents, above all under the sanitizers, is by paragraph.
    const QString line = QStringLiteral("ABCDEFG ").repeated(125) + u'\n';
    // A line has 1001 characters but makes 1002 bytes, since its break becomes CR LF; hence the +
    // 1 in the division. That gives 16744 lines, 16777488 bytes and, at five characters each,
    // 83887440 characters of hex.
    const QString text = line.repeated((16 << 20) / (line.size() + 1) + 1);
    form->Memo1->setPlainText(text);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    HexView* hex = form->Memo2;
    const QByteArray plain = MemoBytes(text);
    // Rounds the byte count up to whole blocks of eight: 17 bytes would give 24, 16 would stay 16.
    QCOMPARE(hex->Length(), (plain.size() + 7) / 8 * 8 * HexGroupChars);
    // At the end, the last block is in view, its zero fill included.
    hex->verticalScrollBar()->setValue(hex->verticalScrollBar()->maximum());
    QCOMPARE(hex->VisibleCharacters().End, hex->Length());
    // Where the last block starts: for 17 bytes at 16, for 16 bytes at 8. The subtraction of one
    // keeps a full last block from being skipped.
    const qsizetype last = (plain.size() - 1) / 8 * 8;
    // A block depends only on its own eight bytes and the key, so the tail can be enciphered alone
    // and compared, without the expected hex of the whole text.
    QCOMPARE(hex->Text({last * HexGroupChars, hex->Length()}),
             ExpectedHex(plain.mid(last), IDEAKey()));
    const QImage drawn = hex->viewport()->grab().toImage();
    // Counts dark pixels, which are those of the characters. A view that had the right text but
    // drew nothing would pass the checks above and fail here.
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            dark += qGray(drawn.pixel(x, y)) < 100;
    QVERIFY(dark > 100);
}

void MemosTest::hexIsReadAsText() {
    // 17 characters take three blocks, so 24 bytes and 120 characters are to be read.
    form->Memo1->setPlainText(QStringLiteral("ABCDEFGHABCDEFGH!"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(form->Memo2);
    QVERIFY(memo);
    QAccessibleTextInterface* text = memo->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 24 * 5);
    QCOMPARE(text->text(0, 120), form->Memo2->toPlainText());
    // text() takes a start and an end, mid() a start and a length: 40 to 45 is five characters.
    // The selection below is from 5 to 14 in the same way, so nine characters.
    QCOMPARE(text->text(40, 45), form->Memo2->toPlainText().mid(40, 5));
    QCOMPARE(memo->text(QAccessible::Description), form->Memo2->accessibleDescription());
    QVERIFY(!memo->text(QAccessible::Description).isEmpty());
    // A selection made through the accessibility interface must be the view's own, so it is
    // checked with an ordinary Ctrl+C.
    text->setSelection(0, 5, 14);
    QCOMPARE(Copy(form->Memo2), form->Memo2->toPlainText().mid(5, 9));
    QVERIFY(memo->state().readOnly);
}

void MemosTest::aRowIsDrawnInRunsOfOneFormat() {
    QTextCharFormat tint, shade, selected;
    tint.setBackground(Qt::yellow);
    shade.setBackground(Qt::darkYellow);
    shade.setFontUnderline(true);
    selected.setBackground(Qt::blue);
    selected.setForeground(Qt::white);
    // Merging lets the selection's two colours win and keeps the underline, a property the
    // selection does not set.
    QTextCharFormat shadeSelected = shade;
    shadeSelected.merge(selected);
    // In the row from 2 to 24 the first mark is cut to 2 to 5 and the last to 20 to 24. The
    // selection covers the gap from 10 to 20 and the tint up to 22; both come out in the plain
    // selection format, because the tint has nothing but a background to lose, so they join into
    // one run.
    const QList<Decoration> marks{{{0, 5}, tint}, {{5, 10}, shade}, {{20, 30}, tint}};
    // A row from 2 to 24, the selection from 8 to 22: the selection keeps
    // the underline beneath it, a gap between marks has no format.
    QCOMPARE(Runs(marks, {2, 24}, {8, 22}, selected), (QList<Decoration>{{{2, 5}, tint},
                                                                         {{5, 8}, shade},
                                                                         {{8, 10}, shadeSelected},
                                                                         {{10, 22}, selected},
                                                                         {{22, 24}, tint}}));
    // Without a selection, and where marks of one format meet, one run.
    QCOMPARE(Runs({{{0, 5}, tint}, {{5, 10}, tint}}, {0, 12}, {}, selected),
             (QList<Decoration>{{{0, 10}, tint}, {{10, 12}, {}}}));
    // Characters without a mark still get a run, so that the runs cover the row without gaps.
    QCOMPARE(Runs({}, {4, 9}, {}, selected), (QList<Decoration>{{{4, 9}, {}}}));
}

void MemosTest::everyPropertyOfADecorationIsDrawn_data() {
    QTest::addColumn<QTextCharFormat>("format");
    // Adds a row with a new format that has only what set puts in, so that a failing row names the
    // property that was not drawn.
    const auto row = [](const char* name, const std::function<void(QTextCharFormat&)>& set) {
        QTextCharFormat format;
        set(format);
        QTest::newRow(name) << format;
    };
    row("face", [](QTextCharFormat& f) { f.setBackground(QColor(0xFF, 0xC4, 0xBE)); });
    row("face under a colour", [](QTextCharFormat& f) {
        f.setBackground(Qt::darkBlue);
        f.setForeground(Qt::white);
    });
    row("colour", [](QTextCharFormat& f) { f.setForeground(Qt::red); });
    row("underline", [](QTextCharFormat& f) { f.setFontUnderline(true); });
    row("wavy underline",
        [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::WaveUnderline); });
    row("overline", [](QTextCharFormat& f) { f.setFontOverline(true); });
    row("strike-out", [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    row("bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    row("italic", [](QTextCharFormat& f) { f.setFontItalic(true); });
    row("boundary", [](QTextCharFormat& f) { SetBoundary(f, Qt::red); });
}

// Whatever a mark sets, each memo draws it, and nothing of it stays once the
// mark goes.
void MemosTest::everyPropertyOfADecorationIsDrawn() {
    QFETCH(QTextCharFormat, format);
    const QString text = QStringLiteral("ABCDEFGH abcdefgh\nIJKLMNOP");
    form->Memo1->setPlainText(text);
    // The bytes go in as they are, without a pass: only the drawing matters here, and no marks of
    // a pass are there to disturb it.
    form->Memo2->SetBytes(MemoBytes(text));
    form->Memo3->setPlainText(text);
    // Takes the focus away from the memos, so that no text cursor appears in one picture and is
    // missing in the next.
    form->Button1->setFocus();
    for (Memo* memo : std::initializer_list<Memo*>{form->Memo1, form->Memo2, form->Memo3}) {
        QWidget* viewport = memo->Widget()->viewport();
        const QImage bare = viewport->grab().toImage();
        // Positions count each memo's own characters: in the text memos they are letters of the
        // text, in Memo2 characters of the hex, there from the first into the third group.
        memo->SetDecorations({{{2, 12}, format}});
        QVERIFY2(viewport->grab().toImage() != bare, qPrintable(memo->Widget()->objectName()));
        memo->SetDecorations({});
        QCOMPARE(viewport->grab().toImage(), bare);
    }
}

void MemosTest::theLegendDrawsALineAsTheMemosDo() {
    // Two blocks a row, equal: the second shaded, the line between them.
    form->resize(1000, 800);
    form->Memo1->setPlainText(QStringLiteral("ABCDEFGHABCDEFGHabcdefgh"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    form->Button1->setFocus();
    HexView* hex = form->Memo2;
    QVERIFY(hex->GroupsPerRow() >= 2 * BlockBytes);
    // The row may have room for more than the three blocks of this text, so it ends at the text's
    // end at the latest.
    const qsizetype row = std::min(hex->GroupsPerRow() * HexGroupChars, hex->Length());
    QList<Decoration> marks;
    // Keeps the marks that begin in the first row and cuts them at its end, since DrawnRow() is
    // given the text of that row alone.
    for (const Decoration& d : hex->Decorations())
        if (d.Characters.First < row)
            marks.append({{d.Characters.First, std::min(d.Characters.End, row)}, d.Format});
    // Makes sure that a boundary lies inside the row. If none were there, the two pictures could
    // match without a line having been drawn.
    QVERIFY(std::any_of(marks.cbegin(), marks.cend(), [](const Decoration& d) {
        return d.Characters.First > 0 && BoundaryOf(d.Format).isValid();
    }));
    const QImage drawn =
        HexView::DrawnRow(hex->font(), hex->palette().color(QPalette::Base),
                          hex->palette().color(QPalette::Text), hex->Text({0, row}), marks, 1)
            .convertToFormat(QImage::Format_RGB32);
    // Cuts the row out of the view at its margin, in the size of the drawn picture. Both are
    // converted to one pixel format, so that the comparison is about colours and not about how
    // they are stored.
    const QImage shown = hex->viewport()
                             ->grab()
                             .toImage()
                             .copy(QRect(QPoint(HexView::Margin, HexView::Margin), drawn.size()))
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, drawn);

    // A text memo's line, underlined as a changed block is.
    PlainMemo* memo = form->Memo3;
    memo->setPlainText(QStringLiteral("Guten Ta und mehr"));
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    memo->SetDecorations({{{0, 8}, underlined}});
    const QImage line = PlainMemo::DrawnLine(memo->font(), memo->palette().color(QPalette::Base),
                                             memo->palette().color(QPalette::Text),
                                             QStringLiteral("Guten Ta"), underlined, 1)
                            .convertToFormat(QImage::Format_RGB32);
    // The piece of the memo starts where the cursor at position 0 stands, which is the top left of
    // the first character. Its size covers just the eight marked ones.
    const QImage memoLine =
        memo->viewport()
            ->grab()
            .toImage()
            .copy(QRect(memo->cursorRect(QTextCursor(memo->document())).topLeft(), line.size()))
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(memoLine, line);
}

// Texts whose line breaks are hard to get right: words with tabs and double blanks, a word of 300
// characters that no line can hold, 200 blanks running over a line's end, and hyphens, quotes and
// numbers at which a break may or may not be allowed.
void MemosTest::plainMemoWrapsAsQtDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("German") << QStringLiteral(
                                   "Gr\u00FC\u00DFe aus K\u00F6ln, wo der Rhein flie\u00DFt "
                                   "und die Stra\u00DFenbahn durch die Altstadt f\u00E4hrt. ")
                                       .repeated(3) +
                                   QStringLiteral("\nZweite Zeile mit\tTabulator und  zwei  "
                                                  "Leerzeichen, ")
                                       .repeated(4);
    QTest::newRow("long word among words")
        << QStringLiteral("kurz ") + QString(300, u'x') + QStringLiteral(" danach weiter im Text");
    QTest::newRow("blanks at the end of a line")
        << QStringLiteral("Wort ").repeated(40) + QString(200, u' ') + QStringLiteral("Ende");
    QTest::newRow("hyphens and punctuation")
        << QStringLiteral("Donaudampfschiff-Fahrt, (Klammer) \u201Ezitiert\u201C; "
                          "1.000,50 \u20AC usw. ")
               .repeated(8);
}

void MemosTest::plainMemoWrapsAsQtDoes() {
    QFETCH(QString, text);
    // The reference has the memo's font, size and permanent scroll bar. The widths of the
    // viewports are compared before the lines, since with different widths the breaks would differ
    // for that reason alone.
    QPlainTextEdit qt;
    qt.setFont(form->Memo1->font());
    qt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    qt.resize(form->Memo1->size());
    qt.show();
    qt.setPlainText(text);
    form->Memo1->setPlainText(text);
    QCOMPARE(form->Memo1->viewport()->width(), qt.viewport()->width());
    QCOMPARE(LineStarts(form->Memo1), LineStarts(&qt));
    // Guards against a text so short that it hardly wraps, for which the comparison above would
    // say little.
    QVERIFY(LineStarts(&qt).size() > 2);
}

void MemosTest::glyphsAreKeptForLongParagraphsWithinABound() {
    // A paragraph of 5000 characters keeps its glyphs, so that a mark on it
    // costs only its own lines; one of 300000, whose glyphs would take about
    // 10 MB in each memo, does not.
    form->Memo1->setPlainText(QString(5000, u'a') + u'\n' + QString(300000, u'b'));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    for (QPlainTextEdit* memo : std::initializer_list<QPlainTextEdit*>{form->Memo1, form->Memo3}) {
        const QTextBlock first = memo->document()->firstBlock();
        // The length of a text block counts the paragraph separator too, hence 5001 for 5000
        // characters.
        QCOMPARE(first.length(), 5001);
        QVERIFY(first.layout()->cacheEnabled());
        QVERIFY(!first.next().layout()->cacheEnabled());
    }
}

void MemosTest::aTextOverTheLimitIsRefusedAndKept() {
    form->SetPlaintextLimit(20);
    form->Memo1->setPlainText(QStringLiteral("ABCDEFGH"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Kept to show at the end that a refused pass leaves the earlier hex in place.
    const QString hex = form->Memo2->toPlainText();
    QString message;
    // Readies one answer for the next message box, so it is called again before each action that
    // should bring one up. The box's text goes into message, and closing it lets that action
    // return.
    const auto answer = [&message] {
        WhenModal([&message](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            message = box ? box->text() : QStringLiteral("no message box");
            modal->close();
        });
    };

    // A paste that would make 21 bytes; a line break is two.
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567890\n1"));
    form->Memo1->moveCursor(QTextCursor::End);
    // The memo's 8 bytes, ten digits, two for the line break and one more digit make 21, one over
    // the limit. The paste has to be refused as a whole and not cut to fit.
    answer();
    form->Memo1->paste();
    QCOMPARE(message, QStringLiteral("Klartext zu lang (h\u00F6chstens 20 Bytes)!"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ABCDEFGH"));

    // One byte less fits; a pass on a text made longer by hand is refused.
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567890\n"));
    // 8 + 10 + 2 = 20 is exactly the limit and is accepted, so no answer is readied for a box.
    form->Memo1->paste();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ABCDEFGH1234567890\n"));
    // Setting the text from code does not go through the check on pasting, so Memo1 can hold 21
    // bytes and the pass has to check for itself.
    form->Memo1->setPlainText(QStringLiteral("ABCDEFGH1234567890\nx"));
    // Emptied, as the same message is expected again and the one from the paste would otherwise
    // pass for it.
    message.clear();
    answer();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(message, QStringLiteral("Klartext zu lang (h\u00F6chstens 20 Bytes)!"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ABCDEFGH1234567890\nx"));
    QCOMPARE(form->Memo2->toPlainText(), hex);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(MemosTest)
#include "MemosTest.moc"
