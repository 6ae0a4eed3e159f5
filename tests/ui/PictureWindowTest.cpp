#include "Helpers.h"
#include "ScreenReader.h"
#include "tests/QtWarnings.h"
#include "tests/text/Expected.h"
#include "text/PicturePass.h"
#include "ui/ApplicationTitle.h"
#include "ui/Main.h"
#include "ui/Picture.h"

#include <QAccessible>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Drops a local file on a widget, as a file manager does.
bool DropFile(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QString WritePicture(const QTemporaryDir& dir, const QString& name, const QImage& picture) {
    const QString path = dir.filePath(name);
    if (!picture.save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Counts the pixels of a colour in a widget as drawn.
int CountColour(QWidget* widget, QRgb colour) {
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            n += (shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

// The picture window, on its own and from the main window.
class PictureWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setApplicationName(ApplicationTitle);
        QVERIFY(ScreenReader::Listen());
    }
    void init();
    void cleanup();

    void opensOnceFromTheButtonAndItsAccelerators();
    void theButtonSitsRightOfTheNoticeAndStays();
    void showsThePictureAndBothCiphertexts();
    void pointingNamesAndMarksTheBlock();
    void theArrowKeysPointToo();
    void aNewKeyRenewsThePictures();
    void badFilesGetAMessageAndKeepThePicture();
    void droppedFilesOpen();
    void savesTheCbcPictureWithItsVector();
    void helpSaysHowPicturesBecomeBytes();
    void picturesAreImagesNamedByTheirCaptions();
    void theLinesOfTextAreText();
    void anArrowKeyIsToldAsAChangeOfThePicture();
    void escapeClosesTheWindowFromAnyFocus();
    void theControlsDescribeThemselves();

private:
    TPictureForm* openPictureWindow();
    std::unique_ptr<TMainForm> form;
};

void PictureWindowTest::init() {
    FailOnEveryWarning();
    form = ShownMainForm();
}

void PictureWindowTest::cleanup() {
    form.reset();
    FakeClock::Restore();
}

TPictureForm* PictureWindowTest::openPictureWindow() {
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    TPictureForm* picture = form->PictureForm();
    if (picture && !QTest::qWaitForWindowExposed(picture))
        qWarning("the picture window was not shown");
    return picture;
}

void PictureWindowTest::opensOnceFromTheButtonAndItsAccelerators() {
    form->Memo1->setPlainText(QStringLiteral("bleibt"));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const QString hex = form->Memo2->toPlainText();

    QVERIFY(!form->PictureForm());
    QTest::keyClick(form.get(), Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(form->PictureForm());
    TPictureForm* picture = form->PictureForm();
    QVERIFY(QTest::qWaitForWindowExposed(picture));
    QCOMPARE(picture->windowTitle(), QStringLiteral("ECB im Bild"));
    QVERIFY(picture->isWindow());
    QVERIFY(!picture->isModal());

    // One at a time: the button and Alt+Shift+B bring back the same one.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QApplication::setActiveWindow(form.get());
    QTest::sendKeyEvent(QTest::Click, form->Memo1, Qt::Key_B, QStringLiteral("B"),
                        Qt::AltModifier | Qt::ShiftModifier);
    QTest::qWait(300);
    QCOMPARE(form->PictureForm(), picture);
    QCOMPARE(form->findChildren<TPictureForm*>().size(), 1);
    QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("bleibt"));

    picture->close();
    QTRY_VERIFY(!form->PictureForm());
    QCOMPARE(form->Memo2->toPlainText(), hex);
    QCOMPARE(form->Memo3->toPlainText(), QStringLiteral("bleibt"));
    QCOMPARE(form->Label1->text(), QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)"));
    QVERIFY(form->isVisible());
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
    form->Panel1->layout()->activate();
    QCOMPARE(form->Button3->geometry(), button);
    const int rightGap = form->Panel1->width() - button.right();
    form->resize(800, 400);
    QTRY_COMPARE(form->width(), 800);
    QCOMPARE(form->Panel1->width() - form->Button3->geometry().right(), rightGap);
    QCOMPARE(form->Button3->geometry().top(), 4);
    QCOMPARE(form->Button2->geometry(), QRect(104, 4, 121, 25));
    QCOMPARE(form->Label1->pos(), QPoint(256, 8));
}

void PictureWindowTest::showsThePictureAndBothCiphertexts() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    QVERIFY(pass);
    QVERIFY(picture->ComboBox1->count() >= 2);
    QCOMPARE(picture->View1->Picture(), pass->Original());
    QCOMPARE(picture->View2->Picture(), pass->ECBPicture());
    QCOMPARE(picture->View3->Picture(), pass->CBCPicture());
    QCOMPARE(picture->View3->Note(), QStringLiteral("IV: ") + VectorHex(pass->Vector()));
    QVERIFY(picture->Label6->text().startsWith(QStringLiteral("\u2714 Gepr\u00FCft")));

    // Under the zero key, as the main window's notice says.
    IDEAKey zero;
    IDEAEngine engine(&zero);
    const PicturePass expected(engine, pass->Original(), pass->Vector());
    QCOMPARE(pass->ECBPicture(), expected.ECBPicture());
    QCOMPARE(pass->CBCPicture(), expected.CBCPicture());

    // Drawn as they are, enlarged without smoothing: each pixel's colour
    // where the view shows it.
    for (PictureView* view : {picture->View1, picture->View2, picture->View3}) {
        QVERIFY(view->PictureRect().width() >= view->Picture().width());
        const QImage shown = view->grab().toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(17, 33), QPoint(120, 90), QPoint(239, 179)}) {
            QCOMPARE(shown.pixel(view->PositionOf(p)) | 0xFF000000,
                     view->Picture().pixel(p) | 0xFF000000);
        }
    }

    // Another entry of the list, another picture; the same key.
    picture->ComboBox1->setCurrentIndex(1);
    QVERIFY(picture->Current()->Original() != expected.Original());
    QCOMPARE(picture->View1->Picture(), picture->Current()->Original());
}

void PictureWindowTest::pointingNamesAndMarksTheBlock() {
    // The picture window fills the small offscreen screen; the main window
    // must not lie over the pictures the mouse points at.
    form->move(form->screen()->geometry().right(), 0);
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    // The sample's flat ground: many blocks of the same ciphertext.
    const QPoint pixel(10, 4);
    const qint64 block = pass->BlockAt(pixel);
    const auto equal = pass->EqualECBBlocks(block);
    QVERIFY(equal.size() > 100);

    const QRgb outline = qRgb(0xFF, 0x00, 0xFF);
    const QRgb mark = qRgb(0xE0, 0x00, 0x00);
    QCOMPARE(CountColour(picture->View2, outline), 0);
    QTest::mouseMove(picture->View2, picture->View2->PositionOf(pixel));
    QTRY_VERIFY(picture->Label7->text().startsWith(
        QStringLiteral("Block %1 von %2, Pixel (10, 4) und (11, 4)")
            .arg(GermanNumber(block), GermanNumber(pass->Blocks()))));
    const QString text = picture->Label7->text();
    QVERIFY(text.contains(QStringLiteral("Klartext: 0x00 0x80 0xC0 0xFF 0x00 0x80 0xC0 0xFF")));
    QVERIFY(
        text.contains(QStringLiteral("ECB:      ") + HexGroups(pass->ECBBlock(block)).trimmed()));
    QVERIFY(text.contains(QStringLiteral("%1 andere Bl\u00F6cke")
                              .arg(GermanNumber(static_cast<qint64>(equal.size()) - 1))));
    // Marked in all three; the equal ones outlined in the ECB picture only.
    for (PictureView* view : {picture->View1, picture->View2, picture->View3})
        QVERIFY(CountColour(view, mark) > 0);
    QVERIFY(CountColour(picture->View2, outline) > 0);
    QCOMPARE(CountColour(picture->View1, outline), 0);
    QCOMPARE(CountColour(picture->View3, outline), 0);

    // The keyhole's black is a block of its own kind: fewer equals.
    // The window may be reduced to fit a small screen: the pixel pointed at
    // is the one under the screen point nearest the keyhole's centre.
    const QPoint keyhole(116, 116);
    const QPoint pointed = picture->View3->PixelAt(picture->View3->PositionOf(keyhole));
    QVERIFY((pointed - keyhole).manhattanLength() <= 2);
    QTest::mouseMove(picture->View3, picture->View3->PositionOf(keyhole));
    QTRY_VERIFY(picture->Label7->text().contains(
        QStringLiteral("Pixel (%1, %2)").arg(pointed.x()).arg(pointed.y())));
    QVERIFY(!picture->Label7->text().contains(GermanNumber(static_cast<qint64>(equal.size()) - 1) +
                                              QStringLiteral(" andere")));

    // Away from the pictures, the marks go.
    QTest::mouseMove(picture->View2, QPoint(1, picture->View2->height() - 1));
    QTRY_COMPARE(CountColour(picture->View2, outline), 0);
    QVERIFY(picture->Label7->text().startsWith(QStringLiteral("Zeigen Sie")));
}

void PictureWindowTest::theArrowKeysPointToo() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    picture->View2->setFocus();
    QTest::keyClick(picture->View2, Qt::Key_Right);
    QVERIFY(picture->Label7->text().startsWith(QStringLiteral("Block 0 von")));
    QTest::keyClick(picture->View2, Qt::Key_Right);
    QTest::keyClick(picture->View2, Qt::Key_Down);
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pixel (2, 1) und (3, 1)")));
    QTest::keyClick(picture->View2, Qt::Key_Left);
    QTest::keyClick(picture->View2, Qt::Key_Left);
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pixel (0, 1) und (1, 1)")));
    QTest::keyClick(picture->View2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picture->View3);
}

void PictureWindowTest::aNewKeyRenewsThePictures() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const QImage zeroEcb = picture->Current()->ECBPicture();
    const CBCVector firstVector = picture->Current()->Vector();

    FakeClock::UseGaps(7, VariedGaps());
    WhenModal([](QWidget* modal) {
        for (int i = 0; i < 64; ++i)
            QTest::keyClick(modal, Qt::Key_Return);
    });
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    const PicturePass* pass = picture->Current();
    QVERIFY(pass->ECBPicture() != zeroEcb);
    QVERIFY(!(pass->Vector() == firstVector));
    IDEAEngine engine(&form->Key);
    const PicturePass expected(engine, pass->Original(), pass->Vector());
    QCOMPARE(pass->ECBPicture(), expected.ECBPicture());
    QCOMPARE(pass->CBCPicture(), expected.CBCPicture());
    QCOMPARE(picture->View2->Picture(), pass->ECBPicture());
    QVERIFY(pass->Verified());
}

void PictureWindowTest::badFilesGetAMessageAndKeepThePicture() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QTemporaryDir dir;
    QImage photo(33, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x)
            photo.setPixel(x, y, qRgb(x * 7, y * 12, 99));
    const QString good = WritePicture(dir, QStringLiteral("foto.png"), photo);
    picture->OpenFile(good);
    QVERIFY(picture->Label8->isHidden());
    QCOMPARE(picture->ComboBox1->currentText(), QStringLiteral("Datei: foto.png"));
    QCOMPARE(PictureBytes(picture->Current()->Original()), PictureBytes(photo));
    const PicturePass* before = picture->Current();

    const QString text = WriteFile(dir, QStringLiteral("brief.png"), "Lieber Leser,\n");
    const QByteArray png = QFile(good).exists() ? [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }()
                                                : QByteArray();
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
    QCOMPARE(picture->ComboBox1->count(), 3);
}

void PictureWindowTest::droppedFilesOpen() {
    QTemporaryDir dir;
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(QColor(1, 2, 3, 4));
    const QString path = WritePicture(dir, QStringLiteral("punkt.png"), dot);
    const QString notes = WriteFile(dir, QStringLiteral("notizen.txt"), "Text\n");

    // A text file stays the memo's business; a picture opens the window.
    DropFile(form->Memo1->viewport(), notes);
    QVERIFY(!form->PictureForm());
    const QString memo = form->Memo1->toPlainText();
    QVERIFY(DropFile(form->Memo1->viewport(), path));
    QCOMPARE(form->Memo1->toPlainText(), memo);
    TPictureForm* picture = form->PictureForm();
    QVERIFY(picture);
    QCOMPARE(picture->Current()->Original().size(), QSize(1, 1));
    QCOMPARE(picture->Current()->Blocks(), 1);
    QVERIFY(picture->Current()->Verified());

    const QString other =
        WritePicture(dir, QStringLiteral("zwei.bmp"), QImage(5, 3, QImage::Format_RGB32));
    QVERIFY(DropFile(picture, other));
    QCOMPARE(picture->Current()->Original().size(), QSize(5, 3));
    QVERIFY(DropFile(form.get(), path));
    QCOMPARE(form->PictureForm(), picture);
    QCOMPARE(picture->Current()->Original().size(), QSize(1, 1));
}

void PictureWindowTest::savesTheCbcPictureWithItsVector() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QTemporaryDir dir;
    const QString cbc = dir.filePath(QStringLiteral("cbc.png"));
    const QString ecb = dir.filePath(QStringLiteral("ecb.png"));
    QVERIFY(picture->SavePicture(TPictureForm::Mode::CBC, cbc));
    QVERIFY(picture->SavePicture(TPictureForm::Mode::ECB, ecb));
    QImageReader reader(cbc);
    QCOMPARE(reader.text(QStringLiteral("IV")), VectorHex(picture->Current()->Vector()));
    QCOMPARE(reader.read().convertToFormat(QImage::Format_RGBX8888),
             picture->Current()->CBCPicture());
    QCOMPARE(QImage(ecb).convertToFormat(QImage::Format_RGBX8888),
             picture->Current()->ECBPicture());

    QVERIFY(
        !picture->SavePicture(TPictureForm::Mode::ECB, dir.filePath(QStringLiteral("no/x.png"))));
    QVERIFY(picture->Label8->isVisible());
}

void PictureWindowTest::helpSaysHowPicturesBecomeBytes() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    QString shown;
    WhenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    QTest::mouseClick(picture->Button3, Qt::LeftButton);
    QCOMPARE(shown, TPictureForm::HelpText());
    for (const char* says : {"RGBA", "Zeile für Zeile", "Null-Bytes", "A ist immer 255"})
        QVERIFY2(shown.contains(QString::fromUtf8(says)), says);
}

void PictureWindowTest::picturesAreImagesNamedByTheirCaptions() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    const struct {
        QLabel* Caption;
        PictureView* View;
        QString Shows;
    } pictures[] = {
        {picture->Label2, picture->View1,
         QStringLiteral("Beispiel: Vorh\u00E4ngeschloss, 240 \u00D7 180")},
        {picture->Label3, picture->View2, QStringLiteral("ECB-Modus")},
        {picture->Label4, picture->View3, QStringLiteral("IV ") + VectorHex(pass->Vector())},
    };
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
        QCOMPARE(drawn->imageSize(), view->PictureRect().size());
        QCOMPARE(drawn->imagePosition(), view->mapToGlobal(view->PictureRect().topLeft()));

        // The caption labels its picture, both ways.
        const auto labels = image->relations(QAccessible::Label);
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
    QAccessibleInterface* cbc = QAccessible::queryAccessibleInterface(picture->View3);
    QCOMPARE(QAccessible::queryAccessibleInterface(picture->View1)->childCount(), 0);
    QCOMPARE(cbc->childCount(), 1);
    QAccessibleInterface* vector = cbc->child(0);
    QVERIFY(vector && vector->isValid());
    QCOMPARE(vector->role(), QAccessible::StaticText);
    QCOMPARE(vector->parent(), cbc);
    QCOMPARE(cbc->indexOfChild(vector), 0);
    const QString note = QStringLiteral("IV: ") + VectorHex(picture->Current()->Vector());
    QCOMPARE(vector->text(QAccessible::Name), note);
    QVERIFY(vector->textInterface());
    QCOMPARE(vector->textInterface()->text(0, vector->textInterface()->characterCount()), note);
    QVERIFY(picture->View3->rect().contains(picture->View3->NoteRect()));
    QCOMPARE(vector->rect().topLeft(),
             picture->View3->mapToGlobal(picture->View3->NoteRect().topLeft()));

    // The status lines, read as text as well as by name.
    picture->View2->setFocus();
    QTest::keyClick(picture->View2, Qt::Key_Right);
    for (QLabel* line : {picture->Label6, picture->Label7}) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(line);
        QCOMPARE(shown->text(QAccessible::Name), line->text());
        QAccessibleTextInterface* text = shown->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), line->text());
    }
    QVERIFY(picture->Label7->text().startsWith(QStringLiteral("Block 0 von")));
}

void PictureWindowTest::anArrowKeyIsToldAsAChangeOfThePicture() {
    TPictureForm* picture = openPictureWindow();
    QVERIFY(picture);
    const PicturePass* pass = picture->Current();
    // Before any block, the keys are named beside the mouse.
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Maus")));
    QVERIFY(picture->Label7->text().contains(QStringLiteral("Pfeiltasten")));

    picture->View2->setFocus();
    QAccessibleInterface* ecb = QAccessible::queryAccessibleInterface(picture->View2);
    QVERIFY(ecb->state().focused);
    const auto expected = [&](const char* pixels, qint64 block) {
        return QStringLiteral("Block %1 von %2, Pixel %3: ECB %4. ")
            .arg(GermanNumber(block), GermanNumber(pass->Blocks()), QLatin1String(pixels),
                 HexGroups(pass->ECBBlock(block)).trimmed());
    };
    QTest::keyClick(picture->View2, Qt::Key_Right);
    const QString first = ecb->text(QAccessible::Description);
    QVERIFY2(first.startsWith(expected("(0, 0) und (1, 0)", 0)), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("denselben ECB-Chiffretext")));

    ScreenReader::Forget();
    QTest::keyClick(picture->View2, Qt::Key_Down);
    const QString second = ecb->text(QAccessible::Description);
    QVERIFY2(second.startsWith(expected("(0, 1) und (1, 1)", pass->BlockAt({0, 1}))),
             qPrintable(second));
    const auto heard = ScreenReader::Of(picture->View2, QAccessible::DescriptionChanged);
    QCOMPARE(heard.size(), 1);
    QCOMPARE(heard.front().Description, second);
    // The other pictures tell the same block in their own bytes.
    QVERIFY(QAccessible::queryAccessibleInterface(picture->View1)
                ->text(QAccessible::Description)
                .endsWith(QStringLiteral("Klartext ") +
                          HexGroups(pass->PlainBlock(pass->BlockAt({0, 1}))).trimmed()));
    QVERIFY(QAccessible::queryAccessibleInterface(picture->View3)
                ->text(QAccessible::Description)
                .endsWith(QStringLiteral("CBC ") +
                          HexGroups(pass->CBCBlock(pass->BlockAt({0, 1}))).trimmed()));
}

void PictureWindowTest::escapeClosesTheWindowFromAnyFocus() {
    for (const char* name :
         {"ComboBox1", "Button1", "Button2", "Button3", "View1", "View2", "View3"}) {
        TPictureForm* picture = openPictureWindow();
        QVERIFY(picture);
        auto* focused = picture->findChild<QWidget*>(QLatin1String(name));
        QVERIFY(focused);
        QApplication::setActiveWindow(picture);
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY2(!form->PictureForm(), name);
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
        QCOMPARE(control->toolTip(), description);
    }
}

QTEST_MAIN(PictureWindowTest)
#include "PictureWindowTest.moc"
