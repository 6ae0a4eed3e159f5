#include "ui/Help.h"
#include "Helpers.h"
#include "ScreenReader.h"
#include "tests/QtWarnings.h"
#include "text/MarkColours.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

// What the window explains: the help window, the tooltips, the notes.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(ScreenReader::Listen()); }
    void init() {
        FailOnEveryWarning();
        form = ShownMainForm();
    }
    void cleanup() {
        form.reset();
        FakeClock::Restore();
    }

    void f1OpensTheHelpBesideTheWindowAndEscapeClosesIt();
    void theMemosMenusOfferTheHelp();
    void theLegendDrawsTheColoursInForce();
    void tooltipsExplainTheButtonsAndTheNotice();
    void button2TellsTheKeysShareOfChance();
    void replacedCharactersAreNotedOnce();
    void theHelpIsANamedDocumentReadInWords();

private:
    std::unique_ptr<TMainForm> form;
    THelpForm* help() const { return form->findChild<THelpForm*>(); }
};

void HelpTest::f1OpensTheHelpBesideTheWindowAndEscapeClosesIt() {
    QVERIFY(!help());
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_F1);
    QVERIFY(help() && help()->isVisible());
    QVERIFY(help()->isWindow());
    QVERIFY(!help()->isModal());
    // Not modal: the main window still takes input while the help is open.
    QTest::keyClicks(form->Memo1, QStringLiteral("ab"));
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("ab"));
    const QString text = help()->Browser->toPlainText();
    for (const char* word :
         {"ECB", "Nullbytes", "CR und LF", "ganzen Sekunden", "gehalten", "Null-Schl\u00FCssel",
          "gleiche Gruppe", "Hervorhebung", "Unterstrichen", "ECB im Bild"})
        QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    QVERIFY(!help()->Browser->toHtml().contains(QStringLiteral("{{")));

    help()->activateWindow();
    QApplication::setActiveWindow(help());
    QTest::keyClick(help()->Browser, Qt::Key_Escape);
    QVERIFY(!help()->isVisible());
    // F1 again shows the same window.
    THelpForm* first = help();
    QTest::keyClick(form->Memo1, Qt::Key_F1);
    QCOMPARE(help(), first);
    QVERIFY(first->isVisible());
}

void HelpTest::theMemosMenusOfferTheHelp() {
    for (QAbstractScrollArea* memo :
         std::initializer_list<QAbstractScrollArea*>{form->Memo1, form->Memo2, form->Memo3}) {
        bool offered = false;
        WhenPopup([&offered](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QStringLiteral("Hilfe"))) {
                    offered = true;
                    action->trigger();
                }
            menu->close();
        });
        // A menu grabs the keyboard, which the offscreen platform cannot.
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  memo->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(memo->viewport(), &request);
        // The hex memo's menu pops up without waiting for its end.
        QTRY_VERIFY2(offered, qPrintable(memo->objectName()));
        QTRY_VERIFY(help() && help()->isVisible());
        help()->close();
    }
}

void HelpTest::theLegendDrawsTheColoursInForce() {
    QTest::keyClick(form->Memo1, Qt::Key_F1);
    const QColor face = form->palette().color(QPalette::Button);
    const MarkColours colours(face,
                              HexTextColour(face, form->palette().color(QPalette::ButtonText)));
    // The samples, images in the text, by their names.
    QTextDocument* document = help()->Browser->document();
    std::map<QString, QImage> samples;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                samples[name.section(u'/', -1)] =
                    document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            }
    const auto shows = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour.rgb())
                    return true;
        return false;
    };
    // A line between blocks: a column of the boundary's colour, top to bottom.
    const auto divided = [&colours](const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            int y = 0;
            while (y < image.height() && image.pixel(x, y) == colours.Boundary().rgb())
                ++y;
            if (y == image.height())
                return true;
        }
        return false;
    };
    // The faces each sample shows and must not, and whether it shows two
    // blocks with the line between them.
    struct Case {
        const char* Sample;
        std::vector<QColor> Shows, ShowsNot;
        bool Two;
    };
    for (const Case& c : {
             Case{"EQUAL", {colours.Tint(0), colours.Shaded(colours.Tint(0))}, {}, true},
             // Another set in another tint, not the first set's.
             Case{"OTHER",
                  {colours.Tint(1), colours.Shaded(colours.Tint(2))},
                  {colours.Tint(0)},
                  true},
             Case{"BOUNDARY", {face, colours.Shaded(face)}, {colours.Tint(0)}, true},
             Case{"LIT", {colours.Light()}, {colours.Tint(0)}, false},
             Case{"CHANGED", {face}, {colours.Light()}, false},
             Case{"CHANGED_TEXT", {}, {colours.Light()}, false},
             Case{"STALE", {face}, {colours.Light()}, false},
         }) {
        QVERIFY2(samples.count(QLatin1String(c.Sample)), c.Sample);
        const QImage& image = samples[QLatin1String(c.Sample)];
        QVERIFY2(!image.isNull(), c.Sample);
        for (const QColor& colour : c.Shows)
            QVERIFY2(shows(image, colour), qPrintable(c.Sample + (u' ' + colour.name())));
        for (const QColor& colour : c.ShowsNot)
            QVERIFY2(!shows(image, colour), qPrintable(c.Sample + (u' ' + colour.name())));
        QVERIFY2(divided(image) == c.Two, c.Sample);
    }
}

void HelpTest::tooltipsExplainTheButtonsAndTheNotice() {
    QVERIFY(form->Button1->toolTip().contains(QStringLiteral("ECB")));
    QVERIFY(form->Label1->toolTip().contains(QStringLiteral("\u201Eschwach\u201C")));
    QVERIFY(form->Label1->toolTip().contains(QStringLiteral("Teilschl\u00FCssel ist 0")));
    QVERIFY(form->Label1->toolTip().contains(QStringLiteral("generierter Schl\u00FCssel")));
    QVERIFY(form->Button2->toolTip().contains(QStringLiteral("0 der 64 Bitpaare")));
}

void HelpTest::button2TellsTheKeysShareOfChance() {
    struct Case {
        std::vector<std::uint32_t> Gaps;
        int NonZero;
    };
    // 64 presses in one burst; one gap of 5 seconds among them; gaps of
    // 1, 2, 3, 4 seconds over and over, every fourth a zero pair.
    std::vector<std::uint32_t> oneGap(64, 0);
    oneGap[10] = 5;
    std::vector<std::uint32_t> cycling;
    for (int i = 0; i < 64; ++i)
        cycling.push_back(static_cast<std::uint32_t>(i % 4 + 1));
    for (const Case& c :
         {Case{std::vector<std::uint32_t>(64, 0), 0}, Case{oneGap, 1}, Case{cycling, 48}}) {
        GenerateKey(*form, c.Gaps);
        QVERIFY2(form->Button2->toolTip().contains(
                     QStringLiteral("%1 der 64 Bitpaare nicht null").arg(c.NonZero)),
                 qPrintable(form->Button2->toolTip()));
        // The all-zero key again keeps its notice; any other key clears it.
        QCOMPARE(form->Label1->text().isEmpty(), c.NonZero > 0);
        QCOMPARE(form->Label1->toolTip().isEmpty(), c.NonZero > 0);
    }
    // No key byte is shown.
    QVERIFY(!form->Button2->toolTip().contains(QStringLiteral("0x")));
}

void HelpTest::replacedCharactersAreNotedOnce() {
    form->Memo1->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\u0151b\u4E2D\U0001F600\u00FC"));
    form->Memo1->paste();
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("a?b??\u00FC"));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("3 Zeichen ohne Windows-1252-Entsprechung wurden zu ?"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    TypeText(form->Memo1, QStringLiteral("\u0151"));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("1 Zeichen ohne Windows-1252-Entsprechung wurde zu ?"));
    // What fits says nothing.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    TypeText(form->Memo1, QStringLiteral("\u00E4x"));
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void HelpTest::theHelpIsANamedDocumentReadInWords() {
    ScreenReader::Forget();
    QTest::keyClick(form->Memo1, Qt::Key_F1);
    QTextBrowser* browser = help()->Browser;
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(browser);
    QCOMPARE(document->role(), QAccessible::Document);
    QCOMPARE(document->text(QAccessible::Name), QStringLiteral("Hilfe zu Kolvane"));
    QAccessibleTextInterface* text = document->textInterface();
    QVERIFY(text);
    // The text as the reader reads it: the plain text, without the markers
    // with which the document frames its legend's table and cells.
    // The legend's samples are images, read as blanks beside their words.
    const QString read = text->text(0, text->characterCount());
    QCOMPARE(read, browser->toPlainText().replace(QChar::ObjectReplacementCharacter, u' '));
    QVERIFY(browser->toPlainText().contains(QChar::ObjectReplacementCharacter));
    for (const char16_t marker : {u'\uFDD0', u'\uFDD1', u'\u2029', u'\uFFFC'})
        QVERIFY(!read.contains(QChar(marker)));
    // Every sample of the legend also said in words.
    for (const char* says :
         {"zwei gleiche Bl\u00F6cke in der Farbe ihrer Gruppe",
          "zwei verschiedene Bl\u00F6cke, jeder in der Farbe seiner Gruppe",
          "zwei Bl\u00F6cke ohne T\u00F6nung", "Bernsteingelb", "unterstrichen und in fetter",
          "nur unterstrichen", "in grauer Schrift"})
        QVERIFY2(read.contains(QString::fromUtf8(says)), says);

    // A new legend is heard as the old text gone and the new one come, in
    // the same characters; no marker reaches the reader.
    QTest::keyClick(form->Memo1, Qt::Key_F1);
    const auto came = ScreenReader::Of(browser, QAccessible::TextInserted);
    QVERIFY(!came.empty());
    QCOMPARE(came.back().Text, read);
    QCOMPARE(came.back().TextThere, came.back().Text);
    QVERIFY(!ScreenReader::Of(browser, QAccessible::TextRemoved).empty());
    for (const HeardEvent& e : ScreenReader::Heard)
        for (const char16_t marker : {u'\uFDD0', u'\uFDD1'})
            QVERIFY(!e.Text.contains(QChar(marker)));

    // The arrow keys move a caret through the text, which the reader follows.
    help()->activateWindow();
    QApplication::setActiveWindow(help());
    browser->setFocus();
    ScreenReader::Forget();
    QTest::keyClick(browser, Qt::Key_Down);
    QTest::keyClick(browser, Qt::Key_Down);
    const int caret = text->cursorPosition();
    QVERIFY(caret > 0);
    const auto moved = ScreenReader::Of(browser, QAccessible::TextCaretMoved);
    QVERIFY(!moved.empty());
    QCOMPARE(moved.back().Position, caret);
    QVERIFY(browser->isReadOnly());
}

QTEST_MAIN(HelpTest)
#include "HelpTest.moc"
