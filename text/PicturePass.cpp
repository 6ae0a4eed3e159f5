#include "PicturePass.h"

#include "cipher/IDEAEngine.h"

#include <QColorSpace>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <semaphore>

namespace {

constexpr qint64 PixelBytes = 4;

} // namespace

InitVector RandomVector() {
    InitVector iv;
    quint32 words[2];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    std::memcpy(iv.Bytes, words, sizeof iv.Bytes);
    return iv;
}

QString VectorHex(const InitVector& iv) {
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

QString NoMemoryText(QSize size) {
    return QStringLiteral("Nicht gen\u00FCgend Arbeitsspeicher f\u00FCr ein Bild von %1 \u00D7 %2 "
                          "Pixeln.")
        .arg(GermanNumber(size.width()), GermanNumber(size.height()));
}

QImage NewPicture(QSize size, QImage::Format format) {
    // Qt's constructor answers a failed allocation with a null image and a
    // warning; the buffer is ours instead, so that the failure is a throw.
    const qsizetype row =
        (qsizetype{size.width()} * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    void* bytes =
        std::malloc(static_cast<std::size_t>(std::max<qsizetype>(row * size.height(), 1)));
    if (!bytes)
        throw std::bad_alloc();
    QImage picture(static_cast<uchar*>(bytes), size.width(), size.height(), row, format, std::free,
                   bytes);
    if (picture.isNull()) {
        std::free(bytes);
        throw std::bad_alloc();
    }
    return picture;
}

QImage RGBAPicture(const QImage& picture) {
    if (picture.format() == QImage::Format_RGBA8888)
        return picture;
    QImage rgba = NewPicture(picture.size(), QImage::Format_RGBA8888);
    const int width = std::max(picture.width(), 1);
    // Qt converts fewer than 65536 pixels at once on the calling thread.
    const int rows = std::max(1, 65535 / width);
    for (int y = 0; y < picture.height(); y += rows) {
        const int n = std::min(rows, picture.height() - y);
        QImage strip(picture.constScanLine(y), picture.width(), n,
                     static_cast<qsizetype>(picture.bytesPerLine()), picture.format());
        strip.setColorTable(picture.colorTable());
        strip.setColorSpace(picture.colorSpace());
        const QImage converted = strip.convertToFormat(QImage::Format_RGBA8888);
        if (converted.isNull())
            throw std::bad_alloc();
        for (int r = 0; r < n; ++r)
            std::memcpy(rgba.scanLine(y + r), converted.constScanLine(r),
                        static_cast<std::size_t>(picture.width()) * PixelBytes);
    }
    return rgba;
}

QByteArray PictureBytes(const QImage& picture) {
    const QImage rgba = RGBAPicture(picture);
    const qsizetype row = qsizetype{rgba.width()} * PixelBytes;
    QByteArray bytes(row * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + y * row, rgba.constScanLine(y), static_cast<std::size_t>(row));
    return bytes;
}

QImage CipherPicture(const std::uint8_t* bytes, QSize size) {
    QImage picture = NewPicture(size, QImage::Format_RGBX8888);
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

namespace {

// The padlock of the program's icon, large, on a flat blue ground.
QImage PadlockPicture() {
    QImage picture = NewPicture(QSize(240, 180), QImage::Format_RGBA8888);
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
    QImage picture = NewPicture(QSize(240, 180), QImage::Format_RGBA8888);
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
    return {{QStringLiteral("Beispiel: Vorh\u00E4ngeschloss"), PadlockPicture()},
            {QStringLiteral("Beispiel: Buchstaben"), LettersPicture()}};
}

namespace {

bool DeciphersTo(const QByteArray& plaintext, const IDEACipher& cipher, char* deciphered) {
    const std::unique_ptr<char[]> owned(deciphered);
    const auto n = static_cast<std::size_t>(plaintext.size());
    if (cipher.Len < n || std::memcmp(deciphered, plaintext.constData(), n) != 0)
        return false;
    for (std::size_t i = n; i < cipher.Len; ++i)
        if (deciphered[i] != 0)
            return false;
    return true;
}

// Runs the jobs at once, each but the first on a thread of its own where one
// can be started, the others after the first on this thread; the first
// exception of any goes on to the caller once all have ended.
void AllAtOnce(const std::vector<std::function<void()>>& jobs) {
    std::vector<std::future<void>> others(jobs.size());
    std::vector<std::size_t> here{0};
    for (std::size_t j = 1; j < jobs.size(); ++j) {
        try {
            others[j] = std::async(std::launch::async, jobs[j]);
        } catch (...) {
            // No thread to be had, with memory short for its stack, for instance.
            here.push_back(j);
        }
    }
    std::exception_ptr failure;
    for (const std::size_t j : here) {
        try {
            jobs[j]();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    for (std::future<void>& other : others) {
        if (!other.valid())
            continue;
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

PicturePass::PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& vector)
    : PicturePass(engine, picture, vector, std::vector<bool>(PictureModes().size(), true), true) {}

PicturePass::PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& vector,
                         const std::vector<bool>& chosen)
    : PicturePass(engine, picture, vector, chosen, false) {}

PicturePass::PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& vector,
                         const std::vector<bool>& chosen, bool group)
    : iv(vector) {
    const QSize size = picture.size();
    try {
        modes = std::vector<ModePass>(PictureModes().size());
        // The original shown is the plaintext itself: rows of RGBA without gaps.
        original = RGBAPicture(picture);
        if (original.bytesPerLine() != qsizetype{size.width()} * PixelBytes) {
            QImage packed = NewPicture(size, QImage::Format_RGBA8888);
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(packed.scanLine(y), original.constScanLine(y),
                            static_cast<std::size_t>(size.width()) * PixelBytes);
            original = packed;
        }
        plaintext = QByteArray::fromRawData(reinterpret_cast<const char*>(original.constBits()),
                                            qsizetype{size.width()} * size.height() * PixelBytes);
        const auto length = static_cast<std::uint32_t>(plaintext.size());
        // Each mode on its own: enciphered, drawn, its equal blocks grouped
        // (the grouping's memory given back before the check needs its own),
        // and deciphered again. A grouping takes 16 bytes a block while it
        // runs, 512 MiB for the largest picture: two at a time, which CBC's
        // slow encipherment leaves as fast as all at once.
        std::counting_semaphore<> groupings(2);
        const auto grouped = [&groupings](QByteArrayView bytes, qsizetype length) {
            groupings.acquire();
            const struct Release {
                std::counting_semaphore<>& Slots;
                ~Release() { Slots.release(); }
            } release{groupings};
            return PassBlocks(bytes, length, {});
        };
        std::vector<std::function<void()>> jobs;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            if (m >= chosen.size() || !chosen[m])
                continue;
            modes[m].Chosen = true;
            jobs.push_back([&, m] {
                const PictureMode& mode = PictureModes()[m];
                ModePass& out = modes[m];
                mode.Encipher(engine, plaintext.constData(), out.Cipher, length, iv);
                out.Picture = CipherPicture(out.Cipher.Buf, size);
                if (group)
                    out.Equal =
                        grouped(QByteArrayView(out.Cipher.Buf, qsizetype{out.Cipher.Len}), length);
                char* deciphered = nullptr;
                mode.Decipher(engine, out.Cipher, deciphered, iv);
                out.Back = DeciphersTo(plaintext, out.Cipher, deciphered);
            });
        }
        AllAtOnce(jobs);
    } catch (const std::bad_alloc&) {
        throw XNoMemoryForPicture(size);
    }
}

bool PicturePass::Verified() const {
    return Failed().empty();
}

std::vector<std::size_t> PicturePass::Failed() const {
    std::vector<std::size_t> failed;
    for (std::size_t m = 0; m < modes.size(); ++m)
        if (modes[m].Chosen && !modes[m].Back)
            failed.push_back(m);
    return failed;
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

QByteArray PicturePass::PlainBlock(qint64 block) const {
    QByteArray bytes = plaintext.mid(block * 8, 8);
    bytes.resize(8, '\0');
    return bytes;
}

QByteArray PicturePass::CipherBlock(std::size_t mode, qint64 block) const {
    const IDEACipher& cipher = modes[mode].Cipher;
    const qint64 first = std::min<qint64>(block * 8, cipher.Len);
    return {reinterpret_cast<const char*>(cipher.Buf) + first,
            static_cast<qsizetype>(std::min<qint64>(8, cipher.Len - first))};
}

int PicturePass::SetOf(std::size_t mode, qint64 block) const {
    const PassBlocks& equal = modes[mode].Equal;
    return block >= 0 && block < equal.Blocks() ? equal.SetOf(block) : -1;
}
