#include "PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>

namespace {

// Room for the decoders' own forms of a picture of the largest size: a
// 16-bit PNG decodes to 8 bytes a pixel.
constexpr int DecoderMegabytes = static_cast<int>(MaxPicturePixels * 8 / (1024 * 1024)) + 64;

QString PixelLimitText() {
    return QStringLiteral("h\u00F6chstens %1 Pixel (8192 \u00D7 8192)")
        .arg(GermanNumber(MaxPicturePixels));
}

bool IsSvg(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

// Whether a picture of that size and format would fit in memory now: a
// decoder that fails gives no reason, and a damaged file is another.
bool MemoryFor(QSize size, QImage::Format format) {
    const int bits = format == QImage::Format_Invalid
                         ? 32
                         : static_cast<int>(QImage::toPixelFormat(format).bitsPerPixel());
    const qint64 bytes = (qint64{size.width()} * bits + 31) / 32 * 4 * size.height();
    void* probe = std::malloc(static_cast<std::size_t>(std::max<qint64>(bytes, 1)));
    std::free(probe);
    return probe != nullptr;
}

} // namespace

QList<QByteArray> PictureFormats() {
    QList<QByteArray> formats = QImageReader::supportedImageFormats();
    formats.removeIf(IsSvg);
    return formats;
}

LoadedPicture LoadPicture(QIODevice* device, qint64 maxPixels) {
    if (!device->isSequential() && device->size() == 0)
        return {{}, QStringLiteral("Die Datei ist leer.")};
    QImageReader reader(device);
    reader.setAllocationLimit(DecoderMegabytes);
    reader.setAutoTransform(true);
    const auto tooLarge = [](QSize size) {
        return QStringLiteral("Das Bild ist mit %1 \u00D7 %2 Pixeln zu gro\u00DF: %3.")
            .arg(GermanNumber(size.width()), GermanNumber(size.height()), PixelLimitText());
    };
    if (!reader.canRead())
        return {{}, QStringLiteral("Die Datei ist kein Bild in einem bekannten Format.")};
    if (IsSvg(reader.format()))
        return {{},
                QStringLiteral("SVG-Zeichnungen werden nicht ge\u00F6ffnet: sie k\u00F6nnen "
                               "andere Dateien und Adressen im Netz nachladen.")};
    // The header's size, before anything is decoded.
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64{claimed.width()} * claimed.height() > maxPixels)
        return {{}, tooLarge(claimed)};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        if (claimed.isValid() && !MemoryFor(claimed, reader.imageFormat()))
            throw XNoMemoryForPicture(claimed);
        return {
            {},
            QStringLiteral("Das Bild ist besch\u00E4digt oder unvollst\u00E4ndig und l\u00E4sst "
                           "sich nicht lesen.")};
    }
    if (qint64{picture.width()} * picture.height() > maxPixels)
        return {{}, tooLarge(picture.size())};
    try {
        return {RGBAPicture(picture), {}};
    } catch (const std::bad_alloc&) {
        throw XNoMemoryForPicture(picture.size());
    }
}

LoadedPicture LoadPictureFile(const QString& path, qint64 maxPixels) {
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    const auto failed = [&](const QString& why) {
        return LoadedPicture{{}, QStringLiteral("\u201E%1\u201C: %2").arg(name, why)};
    };
    const QByteArray local = QFile::encodeName(path);
    const QString unreadable =
        QStringLiteral("Die Datei l\u00E4sst sich nicht lesen (keine Berechtigung?).");
    struct stat seen;
    if (::stat(local.constData(), &seen) != 0)
        return failed(errno == ENOENT ? QStringLiteral("Die Datei gibt es nicht.") : unreadable);
    if (info.isDir())
        return failed(QStringLiteral("Das ist ein Ordner, keine Datei."));
    const QString notAFile = QStringLiteral(
        "Das ist keine gew\u00F6hnliche Datei, sondern ein Ger\u00E4t, eine FIFO oder ein Socket; "
        "gelesen werden nur Bilddateien.");
    if (!S_ISREG(seen.st_mode))
        return failed(notAFile);
    // Without waiting, should a FIFO have taken the file's place meanwhile.
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(unreadable);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(unreadable);
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return failed(notAFile);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    LoadedPicture loaded = LoadPicture(&file, maxPixels);
    if (!loaded.Error.isEmpty())
        loaded.Error = failed(loaded.Error).Error;
    return loaded;
}

int DeflateLevel(const QImage& picture) {
    // Counted in words of 8 bytes, a block of two pixels in RGBA.
    qint64 words = 0, repeats = 0;
    const qsizetype row = picture.width() * qsizetype{picture.depth()} / 8;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        std::uint64_t before = 0;
        for (qsizetype at = 0; at + 8 <= row; at += 8, ++words) {
            std::uint64_t word;
            std::memcpy(&word, line + at, sizeof word);
            repeats += at > 0 && word == before;
            before = word;
        }
    }
    // zlib's level 4 is the fastest that looks for a longer match before
    // taking one; the faster levels made ECB pictures of flat areas 2.5
    // times as large as the default level does, level 4 no larger.
    return words > 0 && repeats * 4 >= words ? 4 : 0;
}

namespace {

// Qt's PNG writer takes a quality q and deflates at level (100 - q) * 9 / 91.
int PngQuality(int level) {
    return 100 - (level * 91 + 8) / 9;
}

// Writes the PNG into an open file; the German message why it failed.
QString Encode(const PictureOutput& out, QFile& file) {
    QImageWriter writer(&file, "png");
    writer.setQuality(PngQuality(DeflateLevel(*out.Picture)));
    if (out.Vector)
        writer.setText(QStringLiteral("IV"), VectorHex(*out.Vector));
    if (writer.write(*out.Picture) && file.flush())
        return {};
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht schreiben (ist der "
                              "Datentr\u00E4ger voll?).")
            .arg(out.Path);
    // The writer fails on its own only where memory runs out.
    return NoMemoryText(out.Picture->size());
}

QString EncodeInto(const PictureOutput& out, int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht schreiben.").arg(out.Path);
    try {
        return Encode(out, file);
    } catch (const std::bad_alloc&) {
        return NoMemoryText(out.Picture->size());
    }
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

QString PictureFiles::Refuse(Check why, const QString& text) {
    if (check == Check::Fine) {
        check = why;
        refusal = text;
    }
    return refusal;
}

PictureFiles::PictureFiles(std::vector<PictureOutput> outputs, const QString& input) {
    const mode_t newMode = 0666 & ~Umask();
    for (PictureOutput& out : outputs) {
        Target t;
        t.Out = out;
        const QByteArray given = QFile::encodeName(out.Path);
        struct stat st;
        if (::lstat(given.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (::stat(given.constData(), &st) != 0) {
                Refuse(Check::Unusable,
                       QStringLiteral("\u201E%1\u201C ist ein Verweis auf eine Datei, die es "
                                      "nicht gibt.")
                           .arg(out.Path));
                return;
            }
            t.Final = QFile::encodeName(QFileInfo(out.Path).canonicalFilePath());
        } else {
            t.Final = given;
        }
        t.Exists = ::stat(t.Final.constData(), &st) == 0;
        t.Mode = newMode;
        if (t.Exists) {
            if (S_ISDIR(st.st_mode)) {
                Refuse(Check::Unusable,
                       QStringLiteral("\u201E%1\u201C ist ein Ordner.").arg(out.Path));
                return;
            }
            if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
                Refuse(Check::Unusable,
                       QStringLiteral("\u201E%1\u201C ist weder eine Datei noch ein "
                                      "zeichenorientiertes Ger\u00E4t oder eine FIFO; dorthin "
                                      "wird nichts geschrieben.")
                           .arg(out.Path));
                return;
            }
            t.Direct = !S_ISREG(st.st_mode);
            t.Mode = st.st_mode & 07777;
            t.Device = st.st_dev;
            t.Inode = st.st_ino;
        } else {
            // A new file: named by its folder's real path.
            const QFileInfo info(QFile::decodeName(t.Final));
            const QString folder = info.absoluteDir().canonicalPath();
            if (!folder.isEmpty())
                t.Final = QFile::encodeName(folder + u'/' + info.fileName());
        }
        targets.push_back(std::move(t));
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const Target &a = targets[i], &b = targets[j];
            if (a.Exists && b.Exists ? a.Device == b.Device && a.Inode == b.Inode
                                     : a.Final == b.Final)
                Refuse(Check::SameFile,
                       QStringLiteral("\u201E%1\u201C und \u201E%2\u201C sind dieselbe Datei.")
                           .arg(b.Out.Path, a.Out.Path));
        }
    struct stat in;
    if (!input.isEmpty() && ::stat(QFile::encodeName(input).constData(), &in) == 0)
        for (const Target& t : targets)
            if (t.Exists && t.Device == in.st_dev && t.Inode == in.st_ino)
                Refuse(Check::SameFile,
                       QStringLiteral("\u201E%1\u201C ist dieselbe Datei wie die Eingabe.")
                           .arg(t.Out.Path));
}

PictureFiles::~PictureFiles() {
    for (Target& t : targets) {
        if (t.TemporaryFile >= 0)
            ::close(t.TemporaryFile);
        if (!t.Temporary.isEmpty())
            ::unlink(t.Temporary.constData());
    }
}

QString PictureFiles::Prepare() {
    if (check != Check::Fine)
        return refusal;
    for (Target& t : targets) {
        if (t.Direct)
            continue;
        const QFileInfo info(QFile::decodeName(t.Final));
        QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                            info.fileName() + QStringLiteral(".XXXXXX"));
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht anlegen (gibt es den "
                                  "Ordner, und darf man darin schreiben?).")
                .arg(t.Out.Path);
        t.Temporary = name;
        t.TemporaryFile = fd;
    }
    return {};
}

std::vector<QByteArray> PictureFiles::TemporaryPaths() const {
    std::vector<QByteArray> paths;
    for (const Target& t : targets)
        if (!t.Temporary.isEmpty())
            paths.push_back(t.Temporary);
    return paths;
}

QString PictureFiles::Write() {
    if (check != Check::Fine)
        return refusal;
    // The temporary files side by side: a thread for each but the last.
    std::vector<std::future<QString>> others;
    std::vector<Target*> here;
    std::vector<Target*> staged;
    for (Target& t : targets)
        if (!t.Direct)
            staged.push_back(&t);
    const auto encode = [](Target* t) {
        QString error = EncodeInto(t->Out, t->TemporaryFile);
        if (error.isEmpty() && ::fchmod(t->TemporaryFile, t->Mode) != 0)
            error =
                QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht schreiben.").arg(t->Out.Path);
        return error;
    };
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (i + 1 < staged.size()) {
            try {
                others.push_back(std::async(std::launch::async, encode, staged[i]));
                continue;
            } catch (const std::system_error&) {
                // No thread to be had: this one after the others.
            }
        }
        here.push_back(staged[i]);
    }
    QString error;
    for (Target* t : here)
        if (const QString e = encode(t); error.isEmpty())
            error = e;
    for (std::future<QString>& other : others)
        if (const QString e = other.get(); error.isEmpty())
            error = e;
    if (!error.isEmpty())
        return error;

    for (Target& t : targets) {
        if (!t.Direct)
            continue;
        const int fd = ::open(t.Final.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENXIO
                       ? QStringLiteral("Aus der FIFO \u201E%1\u201C liest niemand; nichts "
                                        "geschrieben.")
                             .arg(t.Out.Path)
                       : QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht \u00F6ffnen.")
                             .arg(t.Out.Path);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        error = EncodeInto(t.Out, fd);
        ::close(fd);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString PictureFiles::Commit() {
    std::vector<Target*> done;
    // A file replaced without an exchange cannot come back; its new one stays.
    const auto undo = [&] {
        for (auto t = done.rbegin(); t != done.rend(); ++t) {
            if ((*t)->Exchanged)
                ::renameat2(AT_FDCWD, (*t)->Temporary.constData(), AT_FDCWD,
                            (*t)->Final.constData(), RENAME_EXCHANGE);
            else if (!(*t)->Exists)
                ::rename((*t)->Final.constData(), (*t)->Temporary.constData());
        }
    };
    for (Target& t : targets) {
        if (t.Direct)
            continue;
        ::close(t.TemporaryFile);
        t.TemporaryFile = -1;
        // An old file changes places with the new one, so that it can come
        // back should a later one fail; a file system that cannot exchange
        // has it replaced.
        t.Exchanged = t.Exists && ::renameat2(AT_FDCWD, t.Temporary.constData(), AT_FDCWD,
                                              t.Final.constData(), RENAME_EXCHANGE) == 0;
        if (!t.Exchanged && ::rename(t.Temporary.constData(), t.Final.constData()) != 0) {
            undo();
            return QStringLiteral("\u201E%1\u201C l\u00E4sst sich nicht ersetzen.").arg(t.Out.Path);
        }
        done.push_back(&t);
    }
    // What remains at the temporary names are the old files.
    for (Target* t : done) {
        if (t->Exchanged)
            ::unlink(t->Temporary.constData());
        t->Temporary.clear();
    }
    return {};
}

QString SavePicturePng(const QImage& picture, const QString& path, const InitVector* iv) {
    PictureFiles files({{&picture, path, iv}});
    QString error = files.Prepare();
    if (error.isEmpty())
        error = files.Write();
    if (error.isEmpty())
        error = files.Commit();
    return error;
}
