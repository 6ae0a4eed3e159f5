/*
 * Shows a picture beside its encryption in each of the modes of PictureModes(), and marks a block
 * and its equals in the ciphertext. A picture from the list, the file dialog or a drop goes
 * through Show, which builds a PicturePass and hands its images to the views; on failure the pass
 * before it stays. The views report the pixel pointed at to PointAt, which marks its block and
 * renews the texts, those for screen readers too. Marks, texts and saving all read the one current
 * pass, so the constructor does not return without a first one. The entries of ComboBox1 and of
 * pictures run in parallel and must change together.
 */
#include "Picture.h"

#include "EventDispatch.h"
#include "WaitCursor.h"
#include "text/MarkColours.h"
#include "text/PictureWords.h"
#include "text/Sampling.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include <cstdint>
#include <new>

namespace {

// The pixels of a block as rectangles of one row each.
std::vector<QRect> BlockRects(const PicturePass& pass, qint64 block) {
    // Two pixels in one row become a single rectangle, so (4,0) and (5,0) give one of 2 x 1 at
    // (4,0). A block that runs over the end of a row, or has another number of pixels, gets a
    // rectangle of 1 x 1 for each pixel.
    const std::vector<QPoint> pixels = pass.PixelsOf(block);
    if (pixels.size() == 2 && pixels[0].y() == pixels[1].y())
        return {QRect(pixels[0], QSize(2, 1))};
    std::vector<QRect> rects;
    for (const QPoint p : pixels)
        rects.emplace_back(p, QSize(1, 1));
    return rects;
}

// name with an accelerator: its first letter that no entry before took.
QString WithAccelerator(const QString& name, QString& taken) {
    // taken belongs to the caller and gathers the letters in lower case from entry to entry. With
    // "c" already taken, a name beginning "CF" becomes "C&F"; a name with no free letter comes
    // back without an accelerator.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i].isLetter() && !taken.contains(name[i].toLower())) {
            taken += name[i].toLower();
            return name.left(i) + u'&' + name.mid(i);
        }
    return name;
}

// Tells a screen reader what a picture shows, with an event only when it
// changed.
void Describe(QWidget* picture, const QString& description) {
    if (picture->accessibleDescription() != description)
        picture->setAccessibleDescription(description);
}

} // namespace

// The order matters: the mode columns come before the first Show, which fills them, and the list
// is filled before its signal is connected.
TPictureForm::TPictureForm(IDEAKey* key, QWidget* owner) : QWidget(owner, Qt::Window), Engine(key) {
    setupUi(this);
    // Closing deletes the window, so it has to be created with new, and whoever keeps a pointer to
    // it needs one that notices, as the main window's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    // A column for each mode beside the original, from the table of modes.
    QWidget* before = View1;
    for (const PictureMode& mode : PictureModes()) {
        // Column 0 is left to the original, View1. The first mode therefore gets column 1 and the
        // object name "View2".
        const int column = static_cast<int>(columns.size()) + 1;
        auto* view = new PictureView(this);
        view->setObjectName(QStringLiteral("View%1").arg(column + 1));
        // Its buddy before it is this window's: a caption without one is a
        // line of text to a screen reader, one with it the picture's label.
        auto* caption = new QLabel(ModeCaption(mode));
        caption->setAlignment(Qt::AlignCenter);
        caption->setBuddy(view);
        Pictures->addWidget(caption, 0, column);
        Pictures->addWidget(view, 1, column);
        setTabOrder(before, view);
        before = view;
        // The position in columns is the mode's index in PictureModes(); Show, PointAt and SaveAs
        // rely on the two agreeing.
        columns.push_back({caption, view});
    }
    for (int column = 0; column < Pictures->columnCount(); ++column)
        Pictures->setColumnStretch(column, 1);
    Pictures->setRowStretch(1, 1);
    // Room for each picture at its designed size, the samples' 240 pixels.
    resize(std::max(width(), 22 + Pictures->columnCount() * 256), height());

    // Lines that keep their height whatever they say, so that the pictures
    // keep their size from one picture to the next.
    Label6->setMinimumHeight(Label6->fontMetrics().lineSpacing() * 3);
    Label7->setMinimumHeight(Label7->fontMetrics().lineSpacing() *
                             PointedBlockLineCount(PictureModes().size()));
    // A long line is cut rather than widen the window past the screen.
    Label7->setSizePolicy(QSizePolicy::Ignored, Label7->sizePolicy().verticalPolicy());
    Label8->setMinimumHeight(Label8->fontMetrics().lineSpacing());
    // Label8 keeps its place in the layout while SetMessage hides it, so a message coming or going
    // does not resize the pictures.
    QSizePolicy kept = Label8->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    Label8->setSizePolicy(kept);
    SetMessage({});
    ApplyScheme();

    // An entry's index in ComboBox1 is its picture's index in pictures, so both are added to in
    // the same step.
    for (const SamplePicture& sample : SamplePictures()) {
        ComboBox1->addItem(sample.Name);
        pictures.push_back(sample.Picture);
    }
    // The boundary between samples and an opened file: with 3 samples, entries 0 to 2 are samples
    // and entry 3, once there is one, is the file.
    samples = pictures.size();
    auto* saveMenu = new QMenu(Button2);
    QString taken;
    // The action runs long after this loop, so it captures m by value.
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const PictureMode& mode = PictureModes()[m];
        const QString entry = mode.TakesVector ? QStringLiteral("%1-Bild mit IV als PNG \u2026")
                                               : QStringLiteral("%1-Bild als PNG \u2026");
        saveMenu->addAction(WithAccelerator(entry.arg(QLatin1String(mode.Name)), taken), this,
                            [this, m] { Dispatch([this, m] { SaveAs(m); }); });
    }
    Button2->setMenu(saveMenu);
    const QString saveTip = QStringLiteral("Das Bild eines Modus als PNG speichern, %1; ein Bild "
                                           "mit Vektor mit seinem IV")
                                .arg(ModeNames());
    Button2->setToolTip(saveTip);
    Button2->setAccessibleDescription(saveTip);

    // Connected only now because the first addItem into an empty box makes that entry current and
    // emits this signal, which would start a pass during the filling.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this](int index) { Dispatch([&] { ComboBox1Changed(index); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(Button1); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button3Click(Button3); }); });
    for (PictureView* view : Views())
        connect(view, &PictureView::Pointed, this,
                [this](QPoint pixel) { Dispatch([&] { PointAt(pixel); }); });
    // Escape closes the window wherever the focus is, on a picture too.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // PointAt and SavePicture use pass without a check, so a window without a first pass must not
    // come into being; the exception ends the construction instead.
    if (!Show(pictures.front()))
        throw std::bad_alloc();
}

TPictureForm::~TPictureForm() = default;

std::vector<PictureView*> TPictureForm::Views() const {
    std::vector<PictureView*> views{View1};
    for (const ModeColumn& column : columns)
        views.push_back(column.View);
    return views;
}

// The colour is derived from this window's background and set on Label8 alone. That raises a
// palette change for the label and not for the window, so changeEvent does not call itself through
// here.
void TPictureForm::ApplyScheme() {
    QPalette warning = Label8->palette();
    warning.setColor(QPalette::WindowText, WarningTextColour(palette().color(QPalette::Window)));
    Label8->setPalette(warning);
}

void TPictureForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        Dispatch([this] { ApplyScheme(); });
    QWidget::changeEvent(event);
}

// Makes a whole new pass of the entry in the list, with a new random vector as well. If that
// fails, Show has already reported it and the old pictures remain.
void TPictureForm::Renew() {
    if (pass)
        Show(pictures[static_cast<std::size_t>(ComboBox1->currentIndex())]);
}

// Returns false with the old pass untouched when memory runs out: the new pass is complete before
// anything in view changes. The old and the new pass therefore exist side by side for a moment,
// and both need room.
bool TPictureForm::Show(const QImage& picture) {
    const WaitCursor hourglass;
    std::unique_ptr<PicturePass> next;
    try {
        next = std::make_unique<PicturePass>(Engine, picture, RandomVector());
    } catch (const XNoMemoryForPicture& e) {
        ShowFailure(NoMemoryText(e.Size));
        return false;
    } catch (const std::bad_alloc&) {
        // A plain bad_alloc carries no size, so the message names the picture's own.
        ShowFailure(NoMemoryText(picture.size()));
        return false;
    }
    // The marks read the pass they were made for: gone before it goes.
    for (PictureView* view : Views())
        view->SetMarks({}, nullptr);
    pass = std::move(next);
    // Block numbers count within one pass. A number kept from the old one could equal a block of
    // the new picture, and PointAt would return early without marking it.
    pointedBlock = -1;
    View1->SetPicture(pass->Original());
    for (std::size_t m = 0; m < columns.size(); ++m) {
        columns[m].View->SetPicture(pass->Picture(m));
        if (PictureModes()[m].TakesVector)
            columns[m].View->SetNote(QStringLiteral("IV: %1").arg(VectorHex(pass->Vector())));
    }
    Label6->setText(CheckLine(*pass));
    // A point outside the picture stands for no block, which makes PointAt put the hint and the
    // descriptions of the new pass in place.
    PointAt({-1, -1});
    return true;
}

void TPictureForm::ShowFailure(const QString& why) {
    // The pictures in view stay, and so does the entry of the list they belong to.
    Label6->setText(QStringLiteral("✘ %1 Es bleibt das bisherige Bild.").arg(why));
    // Without the blocker, setting the entry back would run ComboBox1Changed, and a successful
    // pass there would overwrite the failure just written to Label6.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(shownEntry);
}

void TPictureForm::ComboBox1Changed(int index) {
    // The box reports -1 when no entry is current; the test for it comes first, as the cast would
    // turn it into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= pictures.size())
        return;
    SetMessage({});
    // shownEntry moves only after success, so that ShowFailure can return to the entry whose
    // picture is still in view.
    if (Show(pictures[static_cast<std::size_t>(index)]))
        shownEntry = index;
}

// A file that cannot be read is reported in Label8, a lack of memory in Label6. In both cases the
// list and the pictures stay as they were, as the list is changed only after Show has succeeded.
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
    // The picture is already shown; the signal from setCurrentIndex would encipher it a second
    // time.
    const QSignalBlocker quiet(ComboBox1);
    // With 3 samples the first file is appended as entry 3, and each later one replaces entry 3 in
    // both the list and pictures.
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
    // The formats become one filter: png and bmp would give "Bilder (*.png *.bmp)".
    QStringList patterns;
    for (const QByteArray& format : PictureFormats())
        patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(format));
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Bild \u00F6ffnen"), QString(),
        QStringLiteral("Bilder (%1);;Alle Dateien (*)").arg(patterns.join(u' ')));
    if (!path.isEmpty())
        OpenFile(path);
}

void TPictureForm::Button3Click(QObject* /*Sender*/) {
    emit HelpRequested();
}

void TPictureForm::SaveAs(std::size_t mode) {
    const QLatin1String name(PictureModes()[mode].Name);
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("%1-Bild speichern").arg(name),
                                     ModeOption(PictureModes()[mode]) + QStringLiteral(".png"),
                                     QStringLiteral("PNG-Bilder (*.png)"));
    // A cancelled dialog returns an empty path, and nothing is saved.
    if (!path.isEmpty())
        SavePicture(mode, path);
}

bool TPictureForm::SavePicture(std::size_t mode, const QString& path) {
    const WaitCursor hourglass;
    // The vector goes along only for a mode that uses one. An empty error means success, and
    // passing it to SetMessage also clears the message of an earlier attempt.
    const QString error = SavePicturePng(
        pass->Picture(mode), path, PictureModes()[mode].TakesVector ? &pass->Vector() : nullptr);
    SetMessage(error);
    return error.isEmpty();
}

void TPictureForm::SetMessage(const QString& message) {
    Label8->setText(message);
    Label8->setVisible(!message.isEmpty());
}

void TPictureForm::PointAt(QPoint pixel) {
    const qint64 block = pass->BlockAt(pixel);
    // Moving within one block changes nothing, so the work is skipped. "No block" is not skipped:
    // Show sets pointedBlock to -1 just before calling here, and the hint and descriptions must
    // still be renewed for the new picture.
    if (block == pointedBlock && block >= 0)
        return;
    pointedBlock = block;
    const QString keys = QStringLiteral(" Die Pfeiltasten gehen von Block zu Block.");
    if (block < 0) {
        for (PictureView* view : Views())
            view->SetMarks({}, nullptr);
        Label7->setText(QStringLiteral("Zeigen Sie mit der Maus auf ein Bild, oder gehen Sie mit "
                                       "Tab in ein Bild\nund mit den Pfeiltasten von Block zu "
                                       "Block: der Block wird genannt und markiert."));
        // What each picture shows, told to a screen reader as its description.
        Describe(View1,
                 QStringLiteral("%1, %2 \u00D7 %3 Pixel: das Bild, dessen Bytes der Klartext sind, "
                                "%4 Bl\u00F6cke zu 8 Bytes.")
                         .arg(ComboBox1->currentText(), GermanNumber(pass->Original().width()),
                              GermanNumber(pass->Original().height()),
                              GermanNumber(pass->Blocks())) +
                     keys);
        for (std::size_t m = 0; m < columns.size(); ++m) {
            const PictureMode& mode = PictureModes()[m];
            const QString vector = mode.TakesVector
                                       ? QStringLiteral(", IV %1").arg(VectorHex(pass->Vector()))
                                       : QString();
            Describe(columns[m].View,
                     QStringLiteral("Das Bild, mit IDEA im %1-Modus verschl\u00FCsselt%2: %3 von "
                                    "%4 Bl\u00F6cken kommen im Chiffretext mehrfach vor.")
                             .arg(QLatin1String(mode.Name), vector,
                                  GermanNumber(pass->EqualBlocks(m).RepeatedBlocks()),
                                  GermanNumber(pass->Blocks())) +
                         keys);
        }
        return;
    }
    const std::vector<QRect> mark = BlockRects(*pass, block);
    View1->SetMarks(mark, nullptr);
    // The outline functions outlive this call, so they capture a plain pointer to the pass and
    // copies of the numbers. The pointer holds because Show clears all marks before it replaces
    // the pass.
    const PicturePass* shown = pass.get();
    for (std::size_t m = 0; m < columns.size(); ++m) {
        const int set = shown->SetOf(m, block);
        PictureView::Outline equal;
        // With a negative set there is nothing to outline, and equal stays empty.
        if (set >= 0)
            equal = [shown, m, set, block](QSize screen, bool eachBlock) {
                return CoveredBlocks(shown->Original().size(), screen, shown->EqualBlocks(m), set,
                                     block, eachBlock);
            };
        // A large set looks the same from each of its blocks: its outline,
        // drawn once, stays while the pointer moves over it.
        PictureView* view = columns[m].View;
        // Only an outline that covers the whole set is passed with the set's number; otherwise -1
        // goes along, as the outline may then depend on the block pointed at.
        const bool whole = set >= 0 && CoversWholeSet(shown->EqualBlocks(m).SetSize(set),
                                                      view->PictureRect().size(), false);
        view->SetMarks(mark, std::move(equal), whole ? set : -1);
    }
    Label7->setText(PointedBlockLines(*pass, block));
    // The focused picture's description follows the pointed block, so that
    // a screen reader tells each step of the arrow keys.
    const QString which = BlockAndPixels(*pass, block);
    Describe(View1,
             QStringLiteral("%1: Klartext %2").arg(which, ByteGroups(pass->PlainBlock(block))));
    for (std::size_t m = 0; m < columns.size(); ++m)
        Describe(columns[m].View, QStringLiteral("%1: %2 %3. %4")
                                      .arg(which, QLatin1String(PictureModes()[m].Name),
                                           ByteGroups(pass->CipherBlock(m, block)),
                                           EqualCipherBlocks(*pass, m, block)));
}

// Returns the first local file among the URLs that passes for a picture, and an empty string if
// there is none; further files are ignored.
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
        // The suffix is compared first, in lower case, so "A.PNG" counts as png. Only when it is
        // unknown is the file opened to tell the format from its content. A match on the suffix
        // does not mean that the file will load.
        if (formats.contains(QFileInfo(path).suffix().toLower().toLatin1()) ||
            formats.contains(QImageReader::imageFormat(path)))
            return path;
    }
    return {};
}

void TPictureForm::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt delivers no drop, so a drag without a picture file is turned away
    // at the window's edge.
    if (!DroppedPictureFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TPictureForm::dropEvent(QDropEvent* event) {
    const QString path = DroppedPictureFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop counts as accepted even if the file then fails to load; OpenFile reports that in
    // the window.
    event->acceptProposedAction();
    Dispatch([&] { OpenFile(path); });
}
