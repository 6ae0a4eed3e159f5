#include "PicturePass.h"

#include "cipher/IDEAEngine.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstring>
#include <memory>

namespace {

constexpr qint64 PixelBytes = 4;

// Room for the decoders' own forms of a picture of the largest size: a
// 16-bit PNG decodes to 8 bytes a pixel.
constexpr int DecoderMegabytes = static_cast<int>(MaxPicturePixels * 8 / (1024 * 1024)) + 64;

QString PixelLimitText() {
    return QStringLiteral("höchstens %1 Pixel (8192 × 8192)").arg(GermanNumber(MaxPicturePixels));
}

} // namespace

QString GermanNumber(qint64 n) {
    return QLocale(QLocale::German, QLocale::Germany).toString(n);
}

CBCVector RandomVector() {
    CBCVector iv;
    quint32 words[2];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    std::memcpy(iv.Bytes, words, sizeof iv.Bytes);
    return iv;
}

QString VectorHex(const CBCVector& iv) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(iv.Bytes), sizeof iv.Bytes).toHex().toUpper());
}

bool BytesFromHex(const QString& hex, std::uint8_t* bytes, qsizetype n) {
    const auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? u - u'0'
               : u >= u'a' && u <= u'f' ? u - u'a' + 10
               : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                        : -1;
    };
    if (hex.size() != 2 * n)
        return false;
    for (const QChar c : hex)
        if (digit(c) < 0)
            return false;
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
    return true;
}

QByteArray PictureBytes(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype row = qsizetype{rgba.width()} * PixelBytes;
    QByteArray bytes(row * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + y * row, rgba.constScanLine(y), static_cast<std::size_t>(row));
    return bytes;
}

QImage CipherPicture(const std::uint8_t* bytes, QSize size) {
    QImage picture(size, QImage::Format_RGBX8888);
    const qsizetype row = qsizetype{size.width()} * PixelBytes;
    // The fourth byte of each pixel, A, as a bit mask of the pixel read as
    // one word; the enciphered alpha bytes would make the picture partly
    // transparent.
    const std::uint8_t alphaBytes[PixelBytes] = {0, 0, 0, 0xFF};
    quint32 opaque;
    std::memcpy(&opaque, alphaBytes, sizeof opaque);
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t* in = bytes + y * row;
        uchar* out = picture.scanLine(y);
        // Word by word, which the compiler turns into vector loads and stores.
        for (qsizetype x = 0; x < row; x += PixelBytes) {
            quint32 pixel;
            std::memcpy(&pixel, in + x, sizeof pixel);
            pixel |= opaque;
            std::memcpy(out + x, &pixel, sizeof pixel);
        }
    }
    return picture;
}

LoadedPicture LoadPicture(QIODevice* device, qint64 maxPixels) {
    if (!device->isSequential() && device->size() == 0)
        return {{}, QStringLiteral("Die Datei ist leer.")};
    QImageReader reader(device);
    reader.setAllocationLimit(DecoderMegabytes);
    reader.setAutoTransform(true);
    const auto tooLarge = [](QSize size) {
        return QStringLiteral("Das Bild ist mit %1 × %2 Pixeln zu groß: %3.")
            .arg(GermanNumber(size.width()), GermanNumber(size.height()), PixelLimitText());
    };
    if (!reader.canRead())
        return {{}, QStringLiteral("Die Datei ist kein Bild in einem bekannten Format.")};
    // The header's size, before anything is decoded.
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64{claimed.width()} * claimed.height() > maxPixels)
        return {{}, tooLarge(claimed)};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {{},
                QStringLiteral("Das Bild ist beschädigt oder unvollständig und lässt sich "
                               "nicht lesen.")};
    if (qint64{picture.width()} * picture.height() > maxPixels)
        return {{}, tooLarge(picture.size())};
    return {picture.convertToFormat(QImage::Format_RGBA8888), {}};
}

LoadedPicture LoadPictureFile(const QString& path, qint64 maxPixels) {
    const QFileInfo info(path);
    const QString name = info.fileName().isEmpty() ? path : info.fileName();
    const auto failed = [&](const QString& why) {
        return LoadedPicture{{}, QStringLiteral("„%1“: %2").arg(name, why)};
    };
    if (!info.exists())
        return failed(QStringLiteral("Die Datei gibt es nicht."));
    if (info.isDir())
        return failed(QStringLiteral("Das ist ein Ordner, keine Datei."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Die Datei lässt sich nicht lesen (keine Berechtigung?)."));
    LoadedPicture loaded = LoadPicture(&file, maxPixels);
    if (!loaded.Error.isEmpty())
        loaded.Error = failed(loaded.Error).Error;
    return loaded;
}

QString SavePicturePng(const QImage& picture, const QString& path, const CBCVector* iv) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("„%1“ lässt sich nicht anlegen.").arg(path);
    QImageWriter writer(&file, "png");
    if (iv)
        writer.setText(QStringLiteral("IV"), VectorHex(*iv));
    if (!writer.write(picture) || !file.commit())
        return QStringLiteral("„%1“ lässt sich nicht schreiben.").arg(path);
    return {};
}

namespace {

// The padlock of the program's icon, large, on a flat blue ground.
QImage PadlockPicture() {
    QImage picture(240, 180, QImage::Format_RGBA8888);
    picture.fill(QColor(0x00, 0x80, 0xC0));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    // The shackle: a thick arch, grey around silver.
    QPainterPath arch;
    arch.moveTo(88, 92);
    arch.lineTo(88, 62);
    arch.arcTo(88, 22, 64, 80, 180, -180);
    arch.lineTo(152, 92);
    for (const auto& [color, width] :
         {std::pair{QColor(0x80, 0x80, 0x80), 22}, std::pair{QColor(0xC0, 0xC0, 0xC0), 12}}) {
        painter.strokePath(arch, QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    }
    // The body, yellow with an olive rim and shade, and its keyhole.
    painter.setBrush(QColor(0x80, 0x80, 0x00));
    painter.drawRect(62, 88, 116, 78);
    painter.setBrush(QColor(0xFF, 0xFF, 0x00));
    painter.drawRect(66, 92, 100, 70);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(116, 116), 11, 11);
    painter.drawPolygon(
        QPolygon({QPoint(110, 120), QPoint(122, 120), QPoint(126, 148), QPoint(106, 148)}));
    return picture;
}

// Big flat letters on white.
QImage LettersPicture() {
    QImage picture(240, 180, QImage::Format_RGBA8888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(74);
    // Edges without shades, so that the letters stay as flat as the ground.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(QColor(0xC0, 0x00, 0x00));
    painter.drawText(QRect(0, 0, 240, 96), Qt::AlignCenter, QStringLiteral("IDEA"));
    painter.setPen(QColor(0x00, 0x00, 0x80));
    painter.drawText(QRect(0, 84, 240, 96), Qt::AlignCenter, QStringLiteral("ECB"));
    return picture;
}

} // namespace

std::vector<SamplePicture> SamplePictures() {
    return {{QStringLiteral("Beispiel: Vorhängeschloss"), PadlockPicture()},
            {QStringLiteral("Beispiel: Buchstaben"), LettersPicture()}};
}

namespace {

bool DeciphersTo(const QByteArray& plaintext, const IDEACipher& cipher, char* deciphered) {
    const std::unique_ptr<char[]> owned(deciphered);
    const auto n = static_cast<std::size_t>(plaintext.size());
    if (std::memcmp(deciphered, plaintext.constData(), n) != 0)
        return false;
    for (std::size_t i = n; i < cipher.Len; ++i)
        if (deciphered[i] != 0)
            return false;
    return true;
}

} // namespace

PicturePass::PicturePass(IDEAEngine& engine, const QImage& picture, const CBCVector& vector)
    : plaintext(PictureBytes(picture)), iv(vector) {
    const QSize size = picture.size();
    // The original shown is the plaintext itself.
    original =
        QImage(reinterpret_cast<const uchar*>(plaintext.constData()), size.width(), size.height(),
               size.width() * static_cast<int>(PixelBytes), QImage::Format_RGBA8888);
    const auto length = static_cast<std::uint32_t>(plaintext.size());
    engine.Encrypt(plaintext.constData(), ecb, length);
    engine.EncryptCBC(plaintext.constData(), cbc, length, iv.Bytes);
    ecbPicture = CipherPicture(ecb.Buf, size);
    cbcPicture = CipherPicture(cbc.Buf, size);

    char* deciphered = nullptr;
    engine.Decrypt(ecb, deciphered);
    const bool ecbBack = DeciphersTo(plaintext, ecb, deciphered);
    deciphered = nullptr;
    engine.DecryptCBC(cbc, deciphered, iv.Bytes);
    verified = DeciphersTo(plaintext, cbc, deciphered) && ecbBack;
}

qint64 PicturePass::BlockAt(QPoint pixel) const {
    if (!original.rect().contains(pixel))
        return -1;
    return (qint64{pixel.y()} * original.width() + pixel.x()) / 2;
}

std::vector<QPoint> PicturePass::PixelsOf(qint64 block) const {
    std::vector<QPoint> pixels;
    const qint64 width = original.width();
    const qint64 count = width * original.height();
    for (qint64 p = block * 2; p < block * 2 + 2 && p < count; ++p)
        pixels.emplace_back(static_cast<int>(p % width), static_cast<int>(p / width));
    return pixels;
}

namespace {

QByteArray BlockOf(const std::uint8_t* bytes, qint64 block) {
    return {reinterpret_cast<const char*>(bytes) + block * 8, 8};
}

} // namespace

QByteArray PicturePass::PlainBlock(qint64 block) const {
    QByteArray bytes = plaintext.mid(block * 8, 8);
    bytes.resize(8, '\0');
    return bytes;
}

QByteArray PicturePass::ECBBlock(qint64 block) const {
    return BlockOf(ecb.Buf, block);
}

QByteArray PicturePass::CBCBlock(qint64 block) const {
    return BlockOf(cbc.Buf, block);
}

std::vector<qint64> PicturePass::EqualECBBlocks(qint64 block) const {
    std::vector<qint64> equal;
    if (block < 0 || block >= Blocks())
        return equal;
    std::uint64_t wanted;
    std::memcpy(&wanted, ecb.Buf + block * 8, 8);
    for (qint64 b = 0; b < Blocks(); ++b) {
        std::uint64_t word;
        std::memcpy(&word, ecb.Buf + b * 8, 8);
        if (word == wanted)
            equal.push_back(b);
    }
    return equal;
}
