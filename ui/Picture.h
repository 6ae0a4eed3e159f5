#pragma once

#include "cipher/IDEAEngine.h"
#include "text/PictureFiles.h"
#include "ui_Picture.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class IDEAKey;
class QMimeData;

// "ECB im Bild": a picture beside its IDEA encipherment in ECB and in CBC,
// under the main window's key. Pointing at a pixel names its block and marks
// it in all three pictures, and outlines the blocks of equal ECB ciphertext.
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
    // Writes the ECB or the CBC picture as PNG; says in the window when it cannot.
    enum class Mode { ECB, CBC };
    bool SavePicture(Mode mode, const QString& path);

    const PicturePass* Current() const { return pass.get(); }
    // The one help text of the window.
    static QString HelpText();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The picture through both modes in view, or, where memory runs out,
    // the pictures in view kept and the check line saying why.
    bool Show(const QImage& picture);
    void ShowFailure(const QString& why);
    void ComboBox1Changed(int index);
    void Button1Click(QObject* Sender);
    void Button3Click(QObject* Sender);
    void SaveAs(Mode mode);
    void PointAt(QPoint pixel);
    void SetMessage(const QString& message);

    IDEAEngine Engine;            // bound to the main window's key
    std::vector<QImage> pictures; // of the list's entries: the samples, then an opened file
    std::size_t samples = 0;
    int shownEntry = 0; // the entry of the list whose pictures are in view
    std::unique_ptr<PicturePass> pass;
    qint64 pointedBlock = -1;
};

// Whether a drop brings a local file that looks like a picture: by its
// name or its contents. The picture window says what is wrong with it.
QString DroppedPictureFile(const QMimeData* data);
