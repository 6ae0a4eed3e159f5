/*
 * Works the picture window by mouse, keyboard, file drop and accessibility interface, and checks
 * what it shows, says and saves against the cipher pass behind it. Every test starts with a new
 * main form from init(), and most of them get their picture window from openPictureWindow(), which
 * clicks Button3 of that form. Expected pictures and texts come mostly from the window's current
 * PicturePass; two tests also compute a second pass with the same picture, key and vector to check
 * the first. The window belongs to the main form, so a pointer to it is good until the window
 * closes or cleanup() drops the form.
 */
#include "Helpers.h"
#include "ScreenReader.h"
#include "tests/ModeNamed.h"
#include "tests/QtWarnings.h"
#include "tests/text/Expected.h"
#include "text/MarkColours.h"
#include "text/PicturePass.h"
#include "text/PictureWords.h"
#include "ui/ApplicationTitle.h"
#include "ui/Help.h"
#include "ui/Main.h"
#include "ui/Picture.h"

#include <QAccessible>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

namespace {

// Drops a local file on a widget, as a file manager does.
bool DropFile(QWidget* target, const QString& path) {
    // The events hold just a pointer to this data. sendEvent() returns after delivery, so a local
    // object lives long enough for both.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The path goes along as plain text too, so a text field could insert it instead of opening
    // the file; droppedFilesOpen compares Memo1 before and after to rule that out.
    data.setText(path);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A drag that was refused on entering never ends in a drop, so none is sent and the caller
    // gets false.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Returns the path even when writing fails; the warning is then the sign, and init() calls
// FailOnEveryWarning() to catch it. The file is closed when the function returns, so all bytes
// have left its buffer before a caller opens the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// QImage::save() takes the format from the suffix of the name, so the name must end in one that Qt
// can write, such as .png or .bmp.
QString WritePicture(const QTemporaryDir& dir, const QString& name, const QImage& picture) {
    const QString path = dir.filePath(name);
    if (!picture.save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Counts the pixels of a colour in a widget as drawn.
int CountColour(QWidget* widget, QRgb colour) {
    // grab() paints the widget into a pixmap, so windows lying over it do not matter. The
    // comparison masks out the alpha byte: a colour matches by its red, green and blue alone.
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            n += (shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Indices into PictureModes(), as ModeView(), Picture() and SetOf() take them. Looked up by name,
// so the tests do not depend on where the two modes stand in the table.
const std::size_t Ecb = ModeNamed("ECB");
const std::size_t Cbc = ModeNamed("CBC");

// Every picture of the window: the original, then the modes'.
std::vector<PictureView*> AllViews(const TPictureForm* picture) {
    std::vector<PictureView*> views{picture->View1};
    for (const TPictureForm::ModeColumn& column : picture->ModeColumns())
        views.push_back(column.View);
    return views;
}

} // namespace

// The picture window, on its own and from the main window.
class PictureWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first init(), and skips all tests if a check in it fails.
    // Listening starts here because anArrowKeyIsToldAsAChangeOfThePicture later asks which
    // accessibility events were heard.
    void initTestCase() {
        QApplication::setApplicationName(ApplicationTitle);
        QVERIFY(ScreenReader::Listen());
    }
    void init();
    void cleanup();

    void opensOnceFromTheButtonAndItsAccelerators();
    void theButtonSitsRightOfTheNoticeAndStays();
    void showsThePictureAndEveryCiphertext();
    void pointingNamesAndMarksTheBlock();
    void theArrowKeysPointToo();
    void aNewKeyRenewsThePictures();
    void badFilesGetAMessageAndKeepThePicture();
    void droppedFilesOpen();
    void savesEachModesPictureWithItsVector();
    void helpOpensAtTheSectionOnTheWindow();
    void picturesAreImagesNamedByTheirCaptions();
    void theLinesOfTextAreText();
    void anArrowKeyIsToldAsAChangeOfThePicture();
    void escapeClosesTheWindowFromAnyFocus();
    void theControlsDescribeThemselves();
    void theLayoutKeepsItsSizeWhenThePictureChanges();
    void theMessageIsReadableInADarkScheme();

private:
    // Clicks Button3 and returns the window, which the main form keeps, or null if none came.
    TPictureForm* openPictureWindow();
    // Made anew for every test. An open picture window is a child of it and goes with it.
    std::unique_ptr<TMainForm> form;
};

// Runs before each test. The warnings are dealt with first, so that one given while the form is
// being built counts as well.
void PictureWindowTest::init() {
    FailOnEveryWarning();
    form = ShownMainForm();
}

// Runs after each test, also after one that stopped at a failed check. Restoring the clock here
// and not in the test that fakes it keeps a failure there from passing the fake clock on to the
// next test.
void PictureWindowTest::cleanup() {
    form.reset();
    FakeClock::Restore();
}

// QVERIFY cannot be used here because it leaves with a plain return and needs a void function. So
// a missing window is told by null, which the callers check, and one that is not exposed in time
// by a warning.
TPictureForm* PictureWindowTest::openPictureWindow() {
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    TPictureForm* picture = form->PictureForm();
    if (picture && !QTest::qWaitForWindowExposed(picture))
        qWarning("the picture window was not shown");
    return picture;
}

// The memos are filled before the window opens and compared after it closes, which shows that
// opening, reopening and closing it leave the text and its ciphertext alone.
void PictureWindowTest::opensOnceFromTheButtonAndItsAccelerators() {
    form->Memo1->setPlainText(QStringLiteral("bleibt"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString hex = form->Memo2->toPlainText();

    // The window is made on demand: until the first request there is none.
    QVERIFY(!form->PictureForm());
    // The letter comes from the ampersand in Button3's text, "&Bild …".
    QTest::keyClick(form.get(), Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(form->PictureForm());
    TPictureForm* picture = form->PictureForm();
    QVERIFY(QTest::qWaitForWindowExposed(picture));
    QCOMPARE(picture->windowTitle(), QStringLiteral("ECB im Bild"));
    QVERIFY(picture->isWindow());
    // Not modal, so the main form stays usable beside it; aNewKeyRenewsThePictures clicks Button2
    // while this window is open.
    QVERIFY(!picture->isModal());

    // One at a time: the button and Alt+Shift+B bring back the same one.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    // Shortcuts are matched in the active window, and the click may have left the picture window
    // active.
    QApplication::setActiveWindow(form.get());
    // The event carries the letter as text, so a key press that missed the shortcut could end up
    // typed into Memo1. The comparison with "bleibt" below would show it.
    QTest::sendKeyEvent(QTest::Click, form->Memo1, Qt::Key_B, QStringLiteral("B"),
                        Qt::AltModifier | Qt::ShiftModifier);
    // A fixed wait, because nothing is expected to happen: a polling check would pass at once,
    // before a second window had time to appear.
    QTest::qWait(300);
    QCOMPARE(form->PictureForm(), picture);
    // The same pointer is not enough; counting the children also finds a second window that
    // PictureForm() does not know of.
    QCOMPARE(form->findChildren<TPictureForm*>().size(), 1);
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("bleibt"));

    picture->close();
    // The window may go only once the event loop runs, hence the polling. The local pointer must
    // not be used from here on.
    QTRY_VERIFY(!form->PictureForm());
    QCOMPARE(form->Memo2->toPlainText(), hex);
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("bleibt"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)"));
    QVERIFY(form->isVisible());
    // Closing is not final: another click gives a window again.
    QVERIFY(openPictureWindow());
}

void PictureWindowTest::theButtonSitsRightOfTheNoticeAndStays() {
    QCOMPARE(form->Button3->text(), QStringLiteral("&Bild \u2026"));
    const QRect button = form->Button3->geometry();
    QCOMPARE(button.top(), 4);
    QCOMPARE(button.size(), QSize(89, 25));
    QVERIFY(button.left() > form->Label1->geometry().right());
    QVERIFY(form->Panel1->rect().contains(button));
    QCOMPARE(button.left(), 431);
    // The notice emptied, the button stays; the window grown, it keeps its
    // place at the right edge.
    form->Label1->clear();
    // Clearing the label merely marks the layout as outdated. activate() lays it out at once;
    // without it the next line could read the old geometry and prove nothing.
    form->Panel1->layout()->activate();
    QCOMPARE(form->Button3->geometry(), button);
    // QRect::right() is left + width - 1, here 431 + 89 - 1 = 519, so this value is one more than
    // the free pixels. The same formula is used after resizing, so the extra one cancels out.
    const int rightGap = form->Panel1->width() - button.right();
    form->resize(800, 400);
    QTRY_COMPARE(form->width(), 800);
    QCOMPARE(form->Panel1->width() - form->Button3->geometry().right(), rightGap);
    QCOMPARE(form->Button3->geometry().top(), 4);
    // The left group does not follow the growing window: Button2 still covers x from 104 to 224,
    // and the notice still starts at 256.
    QCOMPARE(form->Button2->geometry(), QRect(104, 4, 121, 25));
    QCOMPARE(form->Label1->pos(), QPoint(256, 8));
}

// Works in two steps: the window is compared with its own pass, then that pass with one computed
// here. A wrong display and a wrong computation thus fail at different checks.
void PictureWindowTest::showsThePictureAndEveryCiphertext() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    QVERIFY(pass);
    // The end of this test switches to index 1, so the list needs at least two entries.
    QVERIFY(picture->ComboBox1->count() >= 2);
    QCOMPARE(picture->View1->Picture(), pass->Original());
    // A column for each mode of the table, in its order, under its caption.
    QCOMPARE(picture->ModeColumns().size(), PictureModes().size());
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const PictureMode& mode = PictureModes()[m];
        QCOMPARE(picture->ModeView(m)->Picture(), pass->Picture(m));
        QCOMPARE(picture->ModeColumns()[m].Caption->text(),
                 QStringLiteral("IDEA im %1-Modus").arg(QLatin1String(mode.Name)));
        // A mode without a vector shows no note; QCOMPARE takes a null QString and an empty one as
        // equal.
        QCOMPARE(picture->ModeView(m)->Note(),
                 mode.TakesVector ? QStringLiteral("IV: ") + VectorHex(pass->Vector()) : QString());
    }
    // The check line: the decipher check, and what the pictures show, counted.
    QCOMPARE(picture->Label6->text(), CheckLine(*pass));
    QVERIFY(picture->Label6->text().startsWith(QStringLiteral("\u2714 Gepr\u00FCft")));

    // Under the zero key, as the main window's notice says.
    IDEAKey zero;
    // The engine is given the key's address, so the key is declared first and outlives it.
    IDEAEngine engine(&zero);
    // The vector is taken from the window's pass because it changes from pass to pass. With
    // picture, key and vector the same, the ciphertexts must agree bit for bit.
    const PicturePass expected(engine, pass->Original(), pass->Vector());
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        QCOMPARE(pass->Picture(m), expected.Picture(m));

    // Drawn as they are, enlarged without smoothing: each pixel's colour
    // where the view shows it, in a window wide enough for every picture at
    // its size (the offscreen screen is not).
    picture->resize(22 + static_cast<int>(AllViews(picture).size()) * 256, picture->height());
    // The width asked for is 22 plus 256 for each view: three views, say, make 22 + 3 * 256 = 790.
    // The resize may take effect later, so the test polls until a view can hold the sample's 240
    // pixels.
    QTRY_VERIFY(picture->ModeView(0)->width() >= 240);
    for (PictureView* view : AllViews(picture)) {
        QVERIFY(view->PictureRect().width() >= view->Picture().width());
        const QImage shown = view->grab().toImage();
        // The first and the last pixel of the 240 by 180 sample and two in between. An error in
        // scaling or centring shows most at the far corner, (239, 179).
        for (const QPoint p : {QPoint(0, 0), QPoint(17, 33), QPoint(120, 90), QPoint(239, 179)}) {
            // Setting the alpha byte on both sides leaves red, green and blue to be compared.
            // PositionOf() gives widget coordinates, used here as image coordinates, which holds
            // at a device pixel ratio of 1.
            QCOMPARE(shown.pixel(view->PositionOf(p)) | 0xFF000000,
                     view->Picture().pixel(p) | 0xFF000000);
        }
    }

    // Another entry of the list, another picture; the same key.
    picture->ComboBox1->setCurrentIndex(1);
    // The pass is fetched again since the earlier pointer was taken before the change; the old
    // picture is read from the copy computed above.
    QVERIFY(picture->Current()->Original() != expected.Original());
    QCOMPARE(picture->View1->Picture(), picture->Current()->Original());
    QCOMPARE(picture->Label6->text(), CheckLine(*picture->Current()));
}

void PictureWindowTest::pointingNamesAndMarksTheBlock() {
    // The picture window fills the small offscreen screen; the main window
    // must not lie over the pictures the mouse points at.
    form->move(form->screen()->geometry().right(), 0);
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    // The sample's flat ground: many blocks of the same ciphertext. The
    // pictures may be reduced to fit the small screen: the pixel pointed at
    // is the one under the screen point of (10, 4).
    PictureView* ecb = picture->ModeView(Ecb);
    // There and back: the picture position becomes a point in the widget, and that point the pixel
    // really under it. In a reduced picture several pixels share a point, so the result may be a
    // neighbour, and all expectations below use it instead of (10, 4).
    const QPoint pixel = ecb->PixelAt(ecb->PositionOf(QPoint(10, 4)));
    QVERIFY((pixel - QPoint(10, 4)).manhattanLength() <= 1);
    const qint64 block = pass->BlockAt(pixel);
    // SetOf() gives the group of blocks with the same ciphertext, negative when the block is in
    // none, a case the loop further down uses. The group's size includes the block itself, hence
    // the 1 taken off.
    const qint64 others = pass->EqualBlocks(Ecb).SetSize(pass->SetOf(Ecb, block)) - 1;
    QVERIFY(others > 100);

    // The colours the marks are counted by: this one frames the equal blocks, the next marks the
    // block pointed at.
    const QRgb outline = qRgb(0xFF, 0x00, 0xFF);
    const QRgb mark = qRgb(0xE0, 0x00, 0x00);
    // None before pointing, so a count above zero later comes from the marks and not from
    // ciphertext pixels that happen to have this colour.
    QCOMPARE(CountColour(ecb, outline), 0);
    QTest::mouseMove(ecb, ecb->PositionOf(pixel));
    // Blocks and bytes counted from 1, as the memos count them.
    const int left = pixel.x() / 2 * 2;
    // A block is 8 bytes, two pixels of four bytes, so left rounds x down to an even number. For
    // pixel (10, 4) in rows of 240 the block is (4 * 240 + 10) / 2 = 485, shown as block 486,
    // bytes 3.881 to 3.888, pixels (10, 4) and (11, 4). The arg() with four strings fills %1 to %4
    // in one pass; each later one takes the lowest number left, so the row goes into both places
    // of %7.
    QTRY_VERIFY(picture->Label7->text().startsWith(
        QStringLiteral("Block %1 von %2 \u00B7 Bytes %3\u2013%4 \u00B7 Pixel (%5, %7) und (%6, %7)")
            .arg(GermanNumber(block + 1), GermanNumber(pass->Blocks()), GermanNumber(block * 8 + 1),
                 GermanNumber(block * 8 + 8))
            .arg(left)
            .arg(left + 1)
            .arg(pixel.y())));
    const QString text = picture->Label7->text();
    // The whole text must equal what PointedBlockLines() makes. The literal pieces checked next
    // would still catch a mistake that both sides share.
    QCOMPARE(text, PointedBlockLines(*pass, block));
    // Two equal pixels: red 0x00, green 0x80, blue 0xC0, and 0xFF for A, twice over.
    QVERIFY(text.contains(QStringLiteral("Klartext: 0x00 0x80 0xC0 0xFF 0x00 0x80 0xC0 0xFF")));
    QVERIFY(text.contains(QStringLiteral("ECB:      ") +
                          HexGroups(pass->CipherBlock(Ecb, block)).trimmed()));
    QVERIFY(text.contains(
        QStringLiteral(", ebenso %1 andere Bl\u00F6cke (umrandet)").arg(GermanNumber(others))));
    // Marked in all pictures; the equal ones outlined in the pictures whose
    // ciphertext repeats them, ECB's.
    for (PictureView* view : AllViews(picture))
        QVERIFY(CountColour(view, mark) > 0);
    QVERIFY(CountColour(ecb, outline) > 0);
    QCOMPARE(CountColour(picture->View1, outline), 0);
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        if (pass->SetOf(m, block) < 0)
            QCOMPARE(CountColour(picture->ModeView(m), outline), 0);

    // The keyhole's black is a block of its own kind: fewer equals.
    // The window may be reduced to fit a small screen: the pixel pointed at
    // is the one under the screen point nearest the keyhole's centre.
    const QPoint keyhole(116, 116);
    PictureView* cbc = picture->ModeView(Cbc);
    // Computed from the same point the mouse is then moved to, so the pixel expected in the text
    // is the one hit, even in a reduced picture.
    const QPoint pointed = cbc->PixelAt(cbc->PositionOf(keyhole));
    QVERIFY((pointed - keyhole).manhattanLength() <= 2);
    QTest::mouseMove(cbc, cbc->PositionOf(keyhole));
    QTRY_VERIFY(picture->Label7->text().contains(
        QStringLiteral("Pixel (%1, %2)").arg(pointed.x()).arg(pointed.y())));
    // The count of the flat ground must be gone from the text; how many equals the keyhole's block
    // has is not asserted.
    QVERIFY(!picture->Label7->text().contains(GermanNumber(others) + QStringLiteral(" andere")));

    // Away from the pictures, the marks go.
    QTest::mouseMove(ecb, QPoint(1, ecb->height() - 1));
    // The point lies inside the widget but outside its drawn picture, so the view still gets the
    // mouse move and has to clear the marks itself.
    QTRY_COMPARE(CountColour(ecb, outline), 0);
    QVERIFY(picture->Label7->text().startsWith(QStringLiteral("Zeigen Sie")));
}

// Follows one path through the top left corner of the picture, with the status line as witness,
// then leaves it by Tab.
void PictureWindowTest::theArrowKeysPointToo() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    PictureView* first = picture->ModeView(0);
    first->setFocus();
    // With no block pointed at yet, the first press enters the picture at block 1 and does not
    // move on from it. The total is 240 * 180 / 2 = 21,600 blocks, written with the German dot.
    QTest::keyClick(first, Qt::Key_Right);
    QVERIFY(picture->Label7->text().startsWith(
        QStringLiteral("Block 1 von 21.600 \u00B7 Bytes 1\u20138")));
    // Right moves by a block, two pixels, to (2, 0); Down moves by one row, to (2, 1).
    QTest::keyClick(first, Qt::Key_Right);
    QTest::keyClick(first, Qt::Key_Down);
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pixel (2, 1) und (3, 1)")));
    // The first Left reaches (0, 1). The second finds the start of the row and stays there; it
    // does not go on to the end of the row above.
    QTest::keyClick(first, Qt::Key_Left);
    QTest::keyClick(first, Qt::Key_Left);
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pixel (0, 1) und (1, 1)")));
    // Tab goes from picture to picture, in the order of their columns.
    for (std::size_t m = 1; m < PictureModes().size(); ++m) {
        // Tab goes to whichever widget has the focus now, so the loop walks the real chain, and
        // one wrong stop fails at once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picture->ModeView(m));
    }
}

void PictureWindowTest::aNewKeyRenewsThePictures() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    // Picture and vector are kept by value, since the window gets a new pass when the key changes.
    const QImage zeroEcb = picture->Current()->Picture(Ecb);
    const InitVector firstVector = picture->Current()->Vector();

    FakeClock::UseGaps(7, VariedGaps());
    // Arranged before the click, because the click does not return until the key dialog has
    // closed; keys sent after it would come too late.
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    const PicturePass* pass = picture->Current();
    // ECB uses no vector, so a different ECB picture can only come from a different key. The
    // vector must be new as well, which the next line checks.
    QVERIFY(pass->Picture(Ecb) != zeroEcb);
    QVERIFY(!(pass->Vector() == firstVector));
    // The key that the dialog left in the main form. Pictures still made under the old key would
    // differ from the ones computed with it.
    IDEAEngine engine(&form->Key);
    const PicturePass expected(engine, pass->Original(), pass->Vector());
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        QCOMPARE(pass->Picture(m), expected.Picture(m));
        QCOMPARE(picture->ModeView(m)->Picture(), pass->Picture(m));
    }
    QVERIFY(pass->Verified());
}

// A file that cannot be opened may change nothing but the message: pass, picture and list entry
// stay those of the last good file.
void PictureWindowTest::badFilesGetAMessageAndKeepThePicture() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QTemporaryDir dir;
    // 33 * 21 = 693 pixels is an odd number, so the last block is only half filled by the picture.
    // The colours stay within a byte, at most 32 * 7 = 224 and 20 * 12 = 240, and differ from
    // pixel to pixel.
    QImage photo(33, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            photo.setPixel(x, y, qRgb(x * 7, y * 12, 99));
    const QString good = WritePicture(dir, QStringLiteral("foto.png"), photo);
    picture->OpenFile(good);
    QVERIFY(picture->Label8->isHidden());
    QCOMPARE(picture->ComboBox1->currentText(), QStringLiteral("Datei: foto.png"));
    // Compared as bytes, because QImage's own comparison also wants the two formats to agree.
    QCOMPARE(PictureBytes(picture->Current()->Original()), PictureBytes(photo));
    // Kept as a pointer: finding the same one after each bad file shows that no new pass took its
    // place.
    const PicturePass* before = picture->Current();

    // Four ways to fail, each with its own words in the message: text under a picture's name, the
    // first half of a real PNG, a file without bytes, and a path where no file is.
    const QString text = WriteFile(dir, QStringLiteral("brief.png"), "Lieber Leser,\n");
    const QByteArray png = QFile(good).exists() ? [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()
                                                : QByteArray();
    // Half the file still begins with the PNG signature, so it passes for a PNG and breaks off
    // only further in.
    const QString cut = WriteFile(dir, QStringLiteral("halb.png"), png.left(png.size() / 2));
    const QString empty = WriteFile(dir, QStringLiteral("leer.png"), {});
    for (const auto& [path, says] :
         {std::pair{text, QStringLiteral("kein Bild")}, std::pair{cut, QStringLiteral("unvollst")},
          std::pair{empty, QStringLiteral("leer")},
          std::pair{dir.filePath(QStringLiteral("fehlt.png")), QStringLiteral("gibt es nicht")}}) {
        picture->OpenFile(path);
        QVERIFY2(picture->Label8->isVisible(), qPrintable(path));
        QVERIFY2(picture->Label8->text().contains(says), qPrintable(picture->Label8->text()));
        QCOMPARE(picture->Current(), before);
        QCOMPARE(picture->View1->Picture(), before->Original());
        QCOMPARE(picture->ComboBox1->currentText(), QStringLiteral("Datei: foto.png"));
    }
    // It goes on working: the list, and the next good file.
    picture->ComboBox1->setCurrentIndex(0);
    QVERIFY(picture->Label8->isHidden());
    picture->OpenFile(good);
    // Two samples and one file: opening foto.png a second time adds no second entry.
    QCOMPARE(picture->ComboBox1->count(), 3);
}

void PictureWindowTest::droppedFilesOpen() {
    QTemporaryDir dir;
    // The smallest picture there is: one pixel makes 4 bytes, half a block, so the count of blocks
    // must round up to 1.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(QColor(1, 2, 3, 4));
    const QString path = WritePicture(dir, QStringLiteral("punkt.png"), dot);
    const QString notes = WriteFile(dir, QStringLiteral("notizen.txt"), "Text\n");

    // A text file stays the memo's business; a picture opens the window.
    DropFile(form->Memo1->viewport(), notes);
    QVERIFY(!form->PictureForm());
    // Read after the text file was dropped, since that drop may have changed the memo.
    const QString memo = form->Memo1->toPlainText();
    QVERIFY(DropFile(form->Memo1->viewport(), path));
    QCOMPARE(form->Memo1->toPlainText(), memo);
    TPictureForm* picture = form->PictureForm();
    QVERIFY(picture);
    QCOMPARE(picture->Current()->Original().size(), QSize(1, 1));
    QCOMPARE(picture->Current()->Blocks(), 1);
    QVERIFY(picture->Current()->Verified());

    // Only the size of this picture is compared, so its pixels are left unset.
    const QString other =
        WritePicture(dir, QStringLiteral("zwei.bmp"), QImage(5, 3, QImage::Format_RGB32));
    QVERIFY(DropFile(picture, other));
    QCOMPARE(picture->Current()->Original().size(), QSize(5, 3));
    // With the window already open, a drop on the main form shows its picture there and opens no
    // second window.
    QVERIFY(DropFile(form.get(), path));
    QCOMPARE(form->PictureForm(), picture);
    QCOMPARE(picture->Current()->Original().size(), QSize(1, 1));
}

void PictureWindowTest::savesEachModesPictureWithItsVector() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    // The menu offers each mode's picture, each entry with a letter of its own.
    const QList<QAction*> entries = picture->Button2->menu()->actions();
    QCOMPARE(entries.size(), static_cast<qsizetype>(PictureModes().size()));
    QString letters;
    for (qsizetype m = 0; m < entries.size(); ++m) {
        const QString text = entries[m]->text();
        // The ampersand may stand inside the mode's name, so it is taken out before comparing,
        // from a copy, because remove() changes the string it is called on.
        QVERIFY2(QString(text).remove(u'&').startsWith(QLatin1String(PictureModes()[m].Name)),
                 qPrintable(text));
        // The character after the ampersand is the entry's key. Keys ignore case, so the letters
        // are gathered in lower case; two entries sharing one would make the key ambiguous.
        const qsizetype amp = text.indexOf(u'&');
        QVERIFY(amp >= 0);
        QVERIFY(!letters.contains(text[amp + 1].toLower()));
        letters += text[amp + 1].toLower();
    }
    QTemporaryDir dir;
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const QString file = dir.filePath(ModeOption(PictureModes()[m]) + ".png");
        QVERIFY(picture->SavePicture(m, file));
        QImageReader reader(file);
        // The vector travels in the PNG as a text entry named "IV", since the picture cannot be
        // fully deciphered without it. For a mode that takes none, the reader must find nothing
        // there.
        QCOMPARE(reader.text(QStringLiteral("IV")), PictureModes()[m].TakesVector
                                                        ? VectorHex(picture->Current()->Vector())
                                                        : QString());
        // PNG is lossless, so the ciphertext must come back pixel for pixel. The format read may
        // differ from the one in memory and is converted first, as images of different formats do
        // not compare equal.
        QCOMPARE(reader.read().convertToFormat(QImage::Format_RGBX8888),
                 picture->Current()->Picture(m));
    }
    // The folder "no" does not exist, so saving must fail with false and a message to the user.
    QVERIFY(!picture->SavePicture(Ecb, dir.filePath(QStringLiteral("no/x.png"))));
    QVERIFY(picture->Label8->isVisible());
}

void PictureWindowTest::helpOpensAtTheSectionOnTheWindow() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QTest::mouseClick(picture->Button3, Qt::LeftButton);
    // findChild() searches the whole tree below the main form, so it finds the help whichever
    // window is its direct parent.
    auto* help = form->findChild<THelpForm*>();
    QVERIFY(help && help->isVisible());
    // The section's heading at the top, the caret at it for a screen reader.
    QTextCursor caret = help->Browser->textCursor();
    // textCursor() returns a copy. Selecting the heading's paragraph in it leaves the browser's
    // own caret in place, which cursorRect() measures below.
    caret.select(QTextCursor::BlockUnderCursor);
    QVERIFY2(caret.selectedText().contains(QStringLiteral("ECB im Bild")),
             qPrintable(caret.selectedText()));
    // A page that was never scrolled would have 0 here; the heading must have been brought up.
    QVERIFY(help->Browser->verticalScrollBar()->value() > 0);
    // In coordinates of the visible part, so a top between 0 and 39 means the first line or so on
    // view.
    const QRect heading = help->Browser->cursorRect();
    QVERIFY(heading.top() >= 0 && heading.top() < 40);
    // It says how a picture becomes bytes, and each mode as the table does.
    const QString text = help->Browser->toPlainText();
    for (const char* says : {"RGBA", "Zeile f\u00FCr Zeile", "Nullbytes", "A ist immer 255", "IV",
                             "Null-Schl\u00FCssel"})
        QVERIFY2(text.contains(QString::fromUtf8(says)), says);
    // The help must hold the table's explanations word for word; wording that differs between the
    // two fails here.
    for (const PictureMode& mode : PictureModes())
        QVERIFY2(text.contains(QString::fromUtf16(mode.Explanation)), mode.Name);
}

void PictureWindowTest::picturesAreImagesNamedByTheirCaptions() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    // What is expected of one picture: the label above it, its view, and a phrase its spoken
    // description must contain.
    struct Shown {
        QLabel* Caption;
        PictureView* View;
        QString Shows;
    };
    std::vector<Shown> pictures{{picture->Label2, picture->View1,
                                 QStringLiteral("Beispiel: Vorh\u00E4ngeschloss, 240 \u00D7 180")}};
    // A mode with a vector must name it in its description; one without must name the mode.
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        pictures.push_back(
            {picture->ModeColumns()[m].Caption, picture->ModeView(m),
             PictureModes()[m].TakesVector
                 ? QStringLiteral("IV ") + VectorHex(pass->Vector())
                 : QStringLiteral("%1-Modus").arg(QLatin1String(PictureModes()[m].Name))});
    for (const auto& [caption, view, shows] : pictures) {
        QAccessibleInterface* image = QAccessible::queryAccessibleInterface(view);
        QVERIFY(image);
        QCOMPARE(image->role(), QAccessible::Graphic);
        QCOMPARE(image->text(QAccessible::Name), caption->text());
        const QString description = image->text(QAccessible::Description);
        QVERIFY2(description.contains(shows), qPrintable(description));
        QVERIFY(description.contains(QStringLiteral("Pfeiltasten")));
        QAccessibleImageInterface* drawn = image->imageInterface();
        QVERIFY(drawn);
        QCOMPARE(drawn->imageDescription(), description);
        // Size and position are those of the picture as drawn on the screen, enlarged or reduced,
        // not the pixels of the source.
        QCOMPARE(drawn->imageSize(), view->PictureRect().size());
        QCOMPARE(drawn->imagePosition(), view->mapToGlobal(view->PictureRect().topLeft()));

        // The caption labels its picture, both ways.
        const auto labels = image->relations(QAccessible::Label);
        // Each entry pairs an interface with its relation, hence first().first. Exactly one in
        // either direction: none would leave the picture without its caption, and a second would
        // give it a rival label.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->object(), caption);
        const auto labelled =
            QAccessible::queryAccessibleInterface(caption)->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first->object(), view);
    }
    // A new picture, a new description.
    picture->ComboBox1->setCurrentIndex(1);
    QVERIFY(QAccessible::queryAccessibleInterface(picture->View1)
                ->text(QAccessible::Description)
                .startsWith(picture->ComboBox1->currentText()));
}

void PictureWindowTest::theLinesOfTextAreText() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    // The vector under the CBC picture: a child of it, read as text.
    PictureView* cbcView = picture->ModeView(Cbc);
    QAccessibleInterface* cbc = QAccessible::queryAccessibleInterface(cbcView);
    // The original has no vector and so no line of text below it to offer as a child.
    QCOMPARE(QAccessible::queryAccessibleInterface(picture->View1)->childCount(), 0);
    QCOMPARE(cbc->childCount(), 1);
    QAccessibleInterface* vector = cbc->child(0);
    QVERIFY(vector && vector->isValid());
    QCOMPARE(vector->role(), QAccessible::StaticText);
    // Parent and index must agree with child(0), so that a screen reader can walk down to the line
    // and back up.
    QCOMPARE(vector->parent(), cbc);
    QCOMPARE(cbc->indexOfChild(vector), 0);
    const QString note = QStringLiteral("IV: ") + VectorHex(picture->Current()->Vector());
    QCOMPARE(vector->text(QAccessible::Name), note);
    QVERIFY(vector->textInterface());
    QCOMPARE(vector->textInterface()->text(0, vector->textInterface()->characterCount()), note);
    QVERIFY(cbcView->rect().contains(cbcView->NoteRect()));
    // An accessible rectangle is in screen coordinates, NoteRect() in those of the view, hence the
    // mapping.
    QCOMPARE(vector->rect().topLeft(), cbcView->mapToGlobal(cbcView->NoteRect().topLeft()));

    // The status lines, read as text as well as by name.
    picture->ModeView(Ecb)->setFocus();
    // Points at block 1 first, so that Label7 is read with a block's text in it and not with its
    // opening hint.
    QTest::keyClick(picture->ModeView(Ecb), Qt::Key_Right);
    for (QLabel* line : {picture->Label6, picture->Label7}) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(shown->text(QAccessible::Name), line->text());
        QAccessibleTextInterface* text = shown->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), line->text());
    }
    QVERIFY(picture->Label7->text().startsWith(QStringLiteral("Block 1 von")));
}

void PictureWindowTest::anArrowKeyIsToldAsAChangeOfThePicture() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    // Before any block, the keys are named beside the mouse.
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Maus")));
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pfeiltasten")));

    PictureView* ecbView = picture->ModeView(Ecb);
    ecbView->setFocus();
    QAccessibleInterface* ecb = QAccessible::queryAccessibleInterface(ecbView);
    QVERIFY(ecb->state().focused);
    // Builds the start of the ECB picture's description. Block 0 gives "Block 1 von 21.600 · Bytes
    // 1–8"; the block at (0, 1) is 240 / 2 = 120 and gives "Block 121" and "Bytes 961–968".
    const auto expected = [&](const char* pixels, qint64 block) {
        return QStringLiteral("Block %1 von %2 \u00B7 Bytes %3\u2013%4 \u00B7 Pixel %5: ECB %6. ")
            .arg(GermanNumber(block + 1), GermanNumber(pass->Blocks()), GermanNumber(block * 8 + 1),
                 GermanNumber(block * 8 + 8), QLatin1String(pixels),
                 HexGroups(pass->CipherBlock(Ecb, block)).trimmed());
    };
    QTest::keyClick(ecbView, Qt::Key_Right);
    const QString first = ecb->text(QAccessible::Description);
    QVERIFY2(first.startsWith(expected("(0, 0) und (1, 0)", 0)), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("denselben ECB-Chiffretext")));

    // Drops what the first key press caused, so that the count below belongs to the Down key
    // alone.
    ScreenReader::Forget();
    QTest::keyClick(ecbView, Qt::Key_Down);
    const QString second = ecb->text(QAccessible::Description);
    QVERIFY2(second.startsWith(expected("(0, 1) und (1, 1)", pass->BlockAt({0, 1}))),
             qPrintable(second));
    const auto heard = ScreenReader::Of(ecbView, QAccessible::DescriptionChanged);
    // One key press, one event: a second would make a screen reader start over or speak twice. The
    // event must carry the new description.
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.front().Description, second);
    // The other pictures tell the same block in their own bytes.
    QVERIFY(QAccessible::queryAccessibleInterface(picture->View1)
                ->text(QAccessible::Description)
                .endsWith(QStringLiteral("Klartext ") +
                          HexGroups(pass->PlainBlock(pass->BlockAt({0, 1}))).trimmed()));
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        QVERIFY(QAccessible::queryAccessibleInterface(picture->ModeView(m))
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral(": %1 ").arg(QLatin1String(PictureModes()[m].Name)) +
                              HexGroups(pass->CipherBlock(m, pass->BlockAt({0, 1}))).trimmed() +
                              QStringLiteral(". ")));
}

void PictureWindowTest::escapeClosesTheWindowFromAnyFocus() {
    QStringList names{QStringLiteral("ComboBox1"), QStringLiteral("Button1"),
                      QStringLiteral("Button2"), QStringLiteral("Button3"),
                      QStringLiteral("View1")};
    // View1 is the original, so the modes are numbered from 2: m = 0 gives "View2".
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        names << QStringLiteral("View%1").arg(m + 2);
    for (const QString& name : names) {
        TPictureForm* picture = openPictureWindow();
        QVERIFY(picture);
        auto* focused = picture->findChild<QWidget*>(name);
        QVERIFY(focused);
        // focusWidget() tells of the active window only, so the window is activated before the
        // focus is set and compared.
        QApplication::setActiveWindow(picture);
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);
        // Every name gets a window of its own, because this key closes it. The name in the check
        // below tells which focus failed.
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY2(!form->PictureForm(), qPrintable(name));
        QVERIFY(form->isVisible());
    }
}

void PictureWindowTest::theControlsDescribeThemselves() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const std::pair<QWidget*, const char*> controls[] = {{picture->ComboBox1, "Beispiele"},
                                                         {picture->Button1, "Datei"},
                                                         {picture->Button2, "PNG"},
                                                         {picture->Button3, "Bytes"}};
    for (const auto& [control, says] : controls) {
        const QString description =
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description);
        QVERIFY2(description.contains(QLatin1String(says)), qPrintable(description));
        // Tooltip and spoken description are the same text, so mouse and screen reader users learn
        // the same.
        QCOMPARE(control->toolTip(), description);
    }
}

void PictureWindowTest::theLayoutKeepsItsSizeWhenThePictureChanges() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QTemporaryDir dir;
    // Far wider and flatter than the 240 by 180 samples, and with a long file name, to strain both
    // the views and the list.
    QImage wide(400, 50, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QString file =
        WritePicture(dir, QStringLiteral("ein-recht-langer-name-fuer-ein-bild.png"), wide);
    // Name, position and size of the window's direct children as text, so that two states compare
    // in one step. Hidden widgets are listed too, among them Label8, whose place must stay the
    // same whether its message shows or not.
    const auto places = [&] {
        QStringList where;
        for (QWidget* w : picture->findChildren<QWidget*>())
            if (w->parentWidget() == picture)
                where << QStringLiteral("%1 %2,%3 %4x%5")
                             .arg(w->objectName())
                             .arg(w->x())
                             .arg(w->y())
                             .arg(w->width())
                             .arg(w->height());
        return where;
    };
    const QStringList before = places();
    const auto keepsItsPlaces = [&](const char* after) {
        // Lets pending layout requests run before measuring; otherwise a shift could go unseen. A
        // failed check leaves only this lambda, so the test goes on with the failure recorded.
        QApplication::processEvents();
        QVERIFY2(places() == before, after);
    };
    picture->ComboBox1->setCurrentIndex(1);
    keepsItsPlaces("another sample");
    picture->OpenFile(file);
    keepsItsPlaces("a file of another shape");
    picture->ModeView(0)->setFocus();
    QTest::keyClick(picture->ModeView(0), Qt::Key_Right);
    keepsItsPlaces("a block pointed at");
    picture->OpenFile(dir.filePath(QStringLiteral("fehlt.png")));
    QVERIFY(picture->Label8->isVisible());
    keepsItsPlaces("a message");
    picture->ComboBox1->setCurrentIndex(0);
    QVERIFY(picture->Label8->isHidden());
    keepsItsPlaces("the message gone");
}

void PictureWindowTest::theMessageIsReadableInADarkScheme() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const auto contrast = [&] {
        // Both palettes are read afresh at each call, so the same lambda measures before and after
        // the change of scheme.
        return ContrastRatio(picture->Label8->palette().color(QPalette::WindowText),
                             picture->palette().color(QPalette::Window));
    };
    QVERIFY(contrast() >= ReadableContrast);
    QPalette dark = picture->palette();
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    picture->setPalette(dark);
    // setPalette() notifies the window at once. A message colour picked for a light ground and not
    // renewed would fall short of the contrast here.
    QVERIFY2(contrast() >= ReadableContrast,
             qPrintable(picture->Label8->palette().color(QPalette::WindowText).name()));
}

// Supplies main() with a QApplication, which widgets need. The .moc is included below because the
// class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(PictureWindowTest)
#include "PictureWindowTest.moc"
