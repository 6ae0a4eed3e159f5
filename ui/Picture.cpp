#include "Picture.h"

#include "EventDispatch.h"
#include "WaitCursor.h"
#include "text/Pass.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include <cstdint>
#include <new>

namespace {

// The pixels of the blocks as rectangles of one row each.
std::vector<QRect> BlockRects(const PicturePass& pass, const std::vector<qint64>& blocks,
                              qint64 except = -1) {
    std::vector<QRect> rects;
    for (const qint64 block : blocks) {
        if (block == except)
            continue;
        const std::vector<QPoint> pixels = pass.PixelsOf(block);
        if (pixels.size() == 2 && pixels[0].y() == pixels[1].y()) {
            rects.emplace_back(pixels[0], QSize(2, 1));
        } else {
            for (const QPoint p : pixels)
                rects.emplace_back(p, QSize(1, 1));
        }
    }
    return rects;
}

// A block's bytes in the groups of the hex memo.
QString ByteGroups(const QByteArray& bytes) {
    return HexText(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   static_cast<std::uint32_t>(bytes.size()))
        .trimmed();
}

// Tells a screen reader what a picture shows, with an event only when it
// changed.
void Describe(QWidget* picture, const QString& description) {
    if (picture->accessibleDescription() != description)
        picture->setAccessibleDescription(description);
}

} // namespace

TPictureForm::TPictureForm(IDEAKey* key, QWidget* owner) : QWidget(owner, Qt::Window), Engine(key) {
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    Pictures->setRowStretch(1, 1);
    Label7->setMinimumHeight(Label7->fontMetrics().lineSpacing() * 5);

    for (const SamplePicture& sample : SamplePictures()) {
        ComboBox1->addItem(sample.Name);
        pictures.push_back(sample.Picture);
    }
    samples = pictures.size();
    auto* saveMenu = new QMenu(Button2);
    saveMenu->addAction(QStringLiteral("&ECB-Bild als PNG …"), this,
                        [this] { Dispatch([this] { SaveAs(Mode::ECB); }); });
    saveMenu->addAction(QStringLiteral("&CBC-Bild als PNG (mit IV) …"), this,
                        [this] { Dispatch([this] { SaveAs(Mode::CBC); }); });
    Button2->setMenu(saveMenu);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this](int index) { Dispatch([&] { ComboBox1Changed(index); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(Button1); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button3Click(Button3); }); });
    for (PictureView* view : {View1, View2, View3})
        connect(view, &PictureView::Pointed, this,
                [this](QPoint pixel) { Dispatch([&] { PointAt(pixel); }); });
    // Escape closes the window wherever the focus is, on a picture too.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    if (!Show(pictures.front()))
        throw std::bad_alloc();
}

TPictureForm::~TPictureForm() = default;

QString TPictureForm::HelpText() {
    return QStringLiteral(
        "Das Bild wird zu Bytes: in RGBA (8 Bit je Kanal), Zeile für Zeile von oben, je Pixel "
        "die Bytes R, G, B und A, ohne Lücken. Diese Bytes sind der Klartext; je 8 Bytes, also "
        "zwei Pixel, sind ein Block. Ein letzter halber Block wird mit Null-Bytes aufgefüllt; "
        "die Füllung wird nicht gezeichnet.\n\n"
        "Ein Chiffretext wird als Bild derselben Größe gezeigt: R, G und B eines Pixels sind "
        "die Chiffretext-Bytes an seiner Stelle, A ist immer 255 (die verschlüsselten "
        "Alpha-Bytes werden nicht gezeichnet, sonst wäre das Bild teils durchsichtig).\n\n"
        "ECB verschlüsselt jeden Block für sich: gleiche Blöcke ergeben gleichen Chiffretext, "
        "darum bleiben Flächen gleicher Farbe und ihre Umrisse erkennbar. CBC verknüpft jeden "
        "Block vor dem Verschlüsseln mit dem Chiffretext des Blocks davor, den ersten mit dem "
        "Initialisierungsvektor (IV), der bei jedem Lauf neu aus der Zufallsquelle des Systems "
        "kommt: das Bild wird zu Rauschen. Beide lassen sich Byte für Byte wieder "
        "entschlüsseln; nur CBC verbirgt das Bild. (Unter dem Null-Schlüssel vom Start, für "
        "IDEA ein schwacher Schlüssel, zeigt auch das CBC-Bild noch feine Streifen; unter einem "
        "erzeugten Schlüssel ist es Rauschen.)\n\n"
        "Der Schlüssel ist der des Hauptfensters; ein neuer Schlüssel erneuert die Bilder. "
        "Zeigen Sie mit der Maus auf ein Pixel, oder gehen Sie mit Tab in ein Bild und mit den "
        "Pfeiltasten von Block zu Block, um einen Block zu sehen: Nummer, Lage, seine 8 Bytes "
        "Klartext und Chiffretext; er wird in allen drei Bildern markiert. Im ECB-Bild werden "
        "alle anderen Blöcke mit demselben Chiffretext getönt und umrandet. Escape schließt "
        "das Fenster.\n\n"
        "„Öffnen …“ liest jedes Bildformat, das Qt kennt (PNG, JPEG, BMP, GIF, PPM …), außer "
        "SVG, dessen Zeichnungen andere Dateien nachladen können, bis 8192 × 8192 Pixel; Bilder "
        "lassen sich auch auf das Fenster ziehen. „Speichern …“ "
        "schreibt das ECB- oder das CBC-Bild als PNG, das CBC-Bild mit seinem IV als Text "
        "„IV“ (16 Hex-Ziffern).");
}

void TPictureForm::Renew() {
    if (pass)
        Show(pictures[static_cast<std::size_t>(ComboBox1->currentIndex())]);
}

bool TPictureForm::Show(const QImage& picture) {
    const WaitCursor hourglass;
    std::unique_ptr<PicturePass> next;
    try {
        next = std::make_unique<PicturePass>(Engine, picture, RandomVector());
    } catch (const XNoMemoryForPicture& e) {
        ShowFailure(NoMemoryText(e.Size));
        return false;
    } catch (const std::bad_alloc&) {
        ShowFailure(NoMemoryText(picture.size()));
        return false;
    }
    pass = std::move(next);
    pointedBlock = -1;
    View1->SetPicture(pass->Original());
    View2->SetPicture(pass->ECBPicture());
    View3->SetPicture(pass->CBCPicture());
    View3->SetNote(QStringLiteral("IV: %1").arg(VectorHex(pass->Vector())));
    Label6->setText(pass->Verified()
                        ? QStringLiteral("✔ Geprüft: Beide Chiffretexte ergeben "
                                         "entschlüsselt Byte für Byte wieder das "
                                         "Original. Beide sind richtig verschlüsselt; nur "
                                         "eines verbirgt das Bild.")
                        : QStringLiteral("✘ Fehler: Ein Chiffretext ergibt entschlüsselt "
                                         "nicht das Original."));
    PointAt({-1, -1});
    return true;
}

void TPictureForm::ShowFailure(const QString& why) {
    // The pictures in view stay, and so does the entry of the list they belong to.
    Label6->setText(QStringLiteral("✘ %1 Es bleibt das bisherige Bild.").arg(why));
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(shownEntry);
}

void TPictureForm::ComboBox1Changed(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pictures.size())
        return;
    SetMessage({});
    if (Show(pictures[static_cast<std::size_t>(index)]))
        shownEntry = index;
}

void TPictureForm::OpenFile(const QString& path) {
    LoadedPicture loaded;
    try {
        const WaitCursor hourglass;
        loaded = LoadPictureFile(path);
    } catch (const XNoMemoryForPicture& e) {
        ShowFailure(NoMemoryText(e.Size));
        return;
    }
    if (!loaded.Error.isEmpty()) {
        SetMessage(loaded.Error);
        return;
    }
    SetMessage({});
    if (!Show(loaded.Picture))
        return;
    // One opened file at a time in the list, after the samples.
    const QString name = QStringLiteral("Datei: %1").arg(QFileInfo(path).fileName());
    const QSignalBlocker quiet(ComboBox1);
    if (pictures.size() > samples) {
        pictures.back() = loaded.Picture;
        ComboBox1->setItemText(static_cast<int>(samples), name);
    } else {
        pictures.push_back(loaded.Picture);
        ComboBox1->addItem(name);
    }
    shownEntry = static_cast<int>(samples);
    ComboBox1->setCurrentIndex(shownEntry);
}

void TPictureForm::Button1Click(QObject* /*Sender*/) {
    QStringList patterns;
    for (const QByteArray& format : PictureFormats())
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(format));
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Bild öffnen"), QString(),
        QStringLiteral("Bilder (%1);;Alle Dateien (*)").arg(patterns.join(u' ')));
    if (!path.isEmpty())
        OpenFile(path);
}

void TPictureForm::Button3Click(QObject* /*Sender*/) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("ECB im Bild"), HelpText(),
                    QMessageBox::Ok, this);
    box.exec();
}

void TPictureForm::SaveAs(Mode mode) {
    const QString path = QFileDialog::getSaveFileName(
        this,
        mode == Mode::ECB ? QStringLiteral("ECB-Bild speichern")
                          : QStringLiteral("CBC-Bild speichern"),
        mode == Mode::ECB ? QStringLiteral("ecb.png") : QStringLiteral("cbc.png"),
        QStringLiteral("PNG-Bilder (*.png)"));
    if (!path.isEmpty())
        SavePicture(mode, path);
}

bool TPictureForm::SavePicture(Mode mode, const QString& path) {
    const WaitCursor hourglass;
    const QString error = mode == Mode::ECB
                              ? SavePicturePng(pass->ECBPicture(), path)
                              : SavePicturePng(pass->CBCPicture(), path, &pass->Vector());
    SetMessage(error);
    return error.isEmpty();
}

void TPictureForm::SetMessage(const QString& message) {
    Label8->setText(message);
    Label8->setVisible(!message.isEmpty());
}

void TPictureForm::PointAt(QPoint pixel) {
    const qint64 block = pass->BlockAt(pixel);
    if (block == pointedBlock && block >= 0)
        return;
    pointedBlock = block;
    if (block < 0) {
        for (PictureView* view : {View1, View2, View3})
            view->SetMarks({}, {});
        Label7->setText(QStringLiteral("Zeigen Sie mit der Maus auf ein Bild, oder gehen Sie mit "
                                       "Tab in ein Bild\nund mit den Pfeiltasten von Block zu "
                                       "Block: der Block wird genannt und markiert."));
        // What each picture shows, told to a screen reader as its description.
        const QString original =
            QStringLiteral("%1, %2 × %3 Pixel: das Bild, dessen Bytes der Klartext sind, %4 "
                           "Blöcke zu 8 Bytes.")
                .arg(ComboBox1->currentText(), GermanNumber(pass->Original().width()),
                     GermanNumber(pass->Original().height()), GermanNumber(pass->Blocks()));
        const QString ecb =
            QStringLiteral("Das Bild, jeder Block für sich mit IDEA im ECB-Modus verschlüsselt: "
                           "gleiche Blöcke ergeben gleichen Chiffretext, darum bleiben Flächen "
                           "einer Farbe mit ihren Umrissen erkennbar.");
        const QString cbc =
            QStringLiteral("Das Bild mit IDEA im CBC-Modus verschlüsselt, jeder Block mit dem "
                           "Chiffretext davor verknüpft, der erste mit dem IV %1: das Bild wird "
                           "zu Rauschen (unter dem Null-Schlüssel vom Start bleiben feine "
                           "Streifen).")
                .arg(VectorHex(pass->Vector()));
        const QString keys = QStringLiteral(" Die Pfeiltasten gehen von Block zu Block.");
        Describe(View1, original + keys);
        Describe(View2, ecb + keys);
        Describe(View3, cbc + keys);
        return;
    }
    const std::vector<QRect> mark = BlockRects(*pass, {block});
    const std::vector<qint64> equal = pass->EqualECBBlocks(block);
    View1->SetMarks(mark, {});
    View2->SetMarks(mark, BlockRects(*pass, equal, block));
    View3->SetMarks(mark, {});

    QStringList where;
    for (const QPoint p : pass->PixelsOf(block))
        where << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    const QString which = QStringLiteral("Block %1 von %2, Pixel %3")
                              .arg(GermanNumber(block), GermanNumber(pass->Blocks()),
                                   where.join(QStringLiteral(" und ")));
    const QString plain = ByteGroups(pass->PlainBlock(block));
    const QString ecb = ByteGroups(pass->ECBBlock(block));
    const QString cbc = ByteGroups(pass->CBCBlock(block));
    const qint64 others = static_cast<qint64>(equal.size()) - 1;
    const QString equals =
        others == 0   ? QStringLiteral("Kein anderer Block hat denselben ECB-Chiffretext.")
        : others == 1 ? QStringLiteral("1 anderer Block hat denselben ECB-Chiffretext (umrandet).")
                      : QStringLiteral("%1 andere Blöcke haben denselben ECB-Chiffretext "
                                       "(umrandet).")
                            .arg(GermanNumber(others));
    Label7->setText(QStringLiteral("%1\n"
                                   "Klartext: %2\n"
                                   "ECB:      %3\n"
                                   "CBC:      %4\n"
                                   "%5")
                        .arg(which, plain, ecb, cbc, equals));
    // The focused picture's description follows the pointed block, so that
    // a screen reader tells each step of the arrow keys.
    Describe(View1, QStringLiteral("%1: Klartext %2").arg(which, plain));
    Describe(View2, QStringLiteral("%1: ECB %2. %3").arg(which, ecb, equals));
    Describe(View3, QStringLiteral("%1: CBC %2").arg(which, cbc));
}

QString DroppedPictureFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Looked into only when it is a file: a FIFO would keep the reader waiting.
        if (!QFileInfo(path).isFile())
            continue;
        const QList<QByteArray> formats = PictureFormats();
        if (formats.contains(QFileInfo(path).suffix().toLower().toLatin1()) ||
            formats.contains(QImageReader::imageFormat(path)))
            return path;
    }
    return {};
}

void TPictureForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPictureFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TPictureForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedPictureFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    Dispatch([&] { OpenFile(path); });
}
