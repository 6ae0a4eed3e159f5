#pragma once

#include "cipher/IDEAEngine.h"
#include "text/PictureFiles.h"
#include "ui_Picture.h"

#include <QImage>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class IDEAKey;
class QLabel;
class QMimeData;

// "ECB im Bild": a picture beside its IDEA encipherment in each mode of
// PictureModes(), under the main window's key. Pointing at a pixel names its
// block and marks it in all pictures, and outlines the blocks of the same
// ciphertext in each mode's picture.
class TPictureForm : public QWidget, public Ui_TPictureForm {
    Q_OBJECT

public:
    // key: the main window's key, which the window only reads.
    TPictureForm(IDEAKey* key, QWidget* owner = nullptr);
    ~TPictureForm() override;

    // The pictures again, under the key as it is now and a new vector.
    void Renew();
    // Shows the picture of a file, or says in the window why it cannot and
    // keeps the picture it had.
    void OpenFile(const QString& path);
    // Writes the picture of a mode (its place in PictureModes()) as PNG,
    // with the vector where the mode takes one; says in the window when it
    // cannot.
    bool SavePicture(std::size_t mode, const QString& path);

    const PicturePass* Current() const { return pass.get(); }

    // A mode's picture under its caption, beside View1, the original; one
    // for each row of PictureModes(), in its order.
    struct ModeColumn {
        QLabel* Caption;
        PictureView* View;
    };
    const std::vector<ModeColumn>& ModeColumns() const { return columns; }
    PictureView* ModeView(std::size_t mode) const { return columns[mode].View; }

    // The anchor of the help's section on this window.
    static constexpr const char* HelpSection = "bild";

signals:
    // "Hilfe": the help, open at the section on this window.
    void HelpRequested();

protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The picture through every mode in view, or, where memory runs out,
    // the pictures in view kept and the check line saying why.
    bool Show(const QImage& picture);
    void ShowFailure(const QString& why);
    void ComboBox1Changed(int index);
    void Button1Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void SaveAs(std::size_t mode);
    void PointAt(QPoint pixel);
    void SetMessage(const QString& message);
    // The message's colour, readable on the scheme's window.
    void ApplyScheme();
    // Every picture of the window: the original, then the modes'.
    std::vector<PictureView*> Views() const;

    IDEAEngine Engine; // bound to the main window's key
    std::vector<ModeColumn> columns;
    std::vector<QImage> pictures; // of the list's entries: the samples, then an opened file
    std::size_t samples = 0;
    int shownEntry = 0; // the entry of the list whose pictures are in view
    std::unique_ptr<PicturePass> pass;
    qint64 pointedBlock = -1;
};

// Whether a drop brings a local file that looks like a picture: by its
// name or its contents. The picture window says what is wrong with it.
QString DroppedPictureFile(const QMimeData* data);
