#pragma once

#include "PicturePass.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// Pictures read from files and written to them.

// The formats of Qt's image plugins that pictures are read in: all but SVG,
// whose drawings may pull in other files and URLs.
QList<QByteArray> PictureFormats();

// A picture read from a file or device, or the German message why none was.
struct LoadedPicture {
    QImage Picture; // RGBA8888; null when Error says why
    QString Error;
};
// Any format of PictureFormats(). A picture whose header claims more than
// maxPixels is refused before it is decoded. Throws XNoMemoryForPicture
// when memory runs out for the picture.
LoadedPicture LoadPicture(QIODevice* device, qint64 maxPixels = MaxPicturePixels);
// The same from a file; a device, a FIFO or a socket is refused before it
// is opened, so that nothing waits for data that may never come.
LoadedPicture LoadPictureFile(const QString& path, qint64 maxPixels = MaxPicturePixels);

// The zlib level a picture is written with: none where it looks like noise
// (deflating it costs time and saves nothing), a fast one where many blocks
// repeat the one before, as ECB makes of flat areas.
int DeflateLevel(const QImage& picture);

// One picture to write as PNG, the vector, when given, in a text chunk "IV".
struct PictureOutput {
    const QImage* Picture;
    QString Path;
    const InitVector* Vector = nullptr;
};

// Pictures written as PNG, all of them or none. A regular file, new or
// there before, is written to a temporary file beside it, and all of them
// are put in place only once every picture is complete; a file that was
// there stays as it was when anything fails. A symbolic link is followed
// and stays. A character device or a FIFO is written into, as cp does,
// after the temporary files are complete, and never replaced; a FIFO
// without a reader is refused rather than waited for.
class PictureFiles {
public:
    // input: the file the pictures come from, which no output may be.
    explicit PictureFiles(std::vector<PictureOutput> outputs, const QString& input = {});
    // Removes the temporary files of a write that was not committed.
    ~PictureFiles();
    PictureFiles(const PictureFiles&) = delete;
    PictureFiles& operator=(const PictureFiles&) = delete;

    enum class Check { Fine, SameFile, Unusable };
    // Whether the paths can be written: SameFile when two outputs, or an
    // output and the input, are one file after links are followed.
    Check Checked() const { return check; }
    // The German message why not, empty when Fine.
    const QString& Refusal() const { return refusal; }

    // Each step returns the German message why it failed, or an empty string.
    // Creates the temporary files, empty.
    QString Prepare();
    // Their paths, as the system names them, for a handler of signals that
    // end the program.
    std::vector<QByteArray> TemporaryPaths() const;
    // Writes every picture, the temporary files side by side.
    QString Write();
    // Puts the temporary files in place, or, when one cannot be, puts back
    // what was there.
    QString Commit();

private:
    struct Target {
        PictureOutput Out;
        QByteArray Final; // the path written, links followed
        bool Exists = false;
        bool Direct = false; // a device or a FIFO
        unsigned Mode = 0;   // of the file there, or for a new one
        quint64 Device = 0, Inode = 0;
        QByteArray Temporary;
        int TemporaryFile = -1;
        bool Exchanged = false;
    };
    QString Refuse(Check why, const QString& text);
    std::vector<Target> targets;
    Check check = Check::Fine;
    QString refusal;
};

// One picture as PictureFiles writes it; the German message why it could
// not be written, or an empty string.
QString SavePicturePng(const QImage& picture, const QString& path, const InitVector* iv = nullptr);
