/*
 * Follows a picture through PicturePass: its pixels become RGBA bytes, each chosen mode enciphers
 * them in blocks of eight, and each ciphertext is shown as a picture of the same size. Most tests
 * build a small picture whose block borders can be worked out by hand, then compare the pass with
 * ciphertext made separately or with the German lines shown for it. The rest cover loading, with
 * its error messages and pixel limit, saving as PNG with the initial vector, and reading hex
 * digits. Modes are addressed by their index in PictureModes().
 */
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/BlockByBlock.h"
#include "tests/ModeNamed.h"
#include "tests/NoisePicture.h"
#include "tests/QtWarnings.h"
#include "text/PictureFiles.h"
#include "text/PictureWords.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstring>

namespace {

// An index into PictureModes(), looked up by name so that the tests do not depend on the order of
// the modes.
const std::size_t Ecb = ModeNamed("ECB");

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// Writes the picture into memory in the given format. On failure it warns with the writer's
// message and returns whatever bytes were written up to then, so callers get no separate sign of
// the error.
QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        qWarning("cannot write a %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// The CRC-32 of PNG chunks.
quint32 Crc32(const char* data, int n) {
    // Computed bit by bit without a table: start with all ones, shift right, and complement at the
    // end. 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint8_t>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims width x height.
QByteArray PngClaiming(quint32 width, quint32 height) {
    // The pixel data stay those of 4 x 4 pixels; only the size fields in the header are
    // overwritten below.
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = Encoded(small, "png");
    // The signature (8), the chunk length (4), "IHDR" (4), then its data.
    char* ihdr = png.data() + 12;
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian. Counted from the chunk type, the width lies at 4 and the
        // height at 8; a width of 100000 is written as 00 01 86 A0.
        ihdr[4 + i] = static_cast<char>(width >> (24 - 8 * i));
        ihdr[8 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and the 13 data bytes and is stored right behind them, at
    // 17. Left as it was, it would no longer match, and a reader would reject the header for that
    // instead of looking at the size.
    const quint32 crc = Crc32(ihdr, 4 + 13);
    for (int i = 0; i < 4; ++i)
        ihdr[17 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Runs LoadPicture on bytes in memory. setData() has to come before open(), because an open
// QBuffer ignores it.
LoadedPicture Load(const QByteArray& bytes, qint64 maxPixels = MaxPicturePixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadPicture(&buffer, maxPixels);
}

} // namespace

// Pictures as bytes and bytes as pictures, without any widget.
class PicturePassTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnEveryWarning(); }
    void bytesAreRgbaRowAfterRow_data();
    void bytesAreRgbaRowAfterRow();
    void blocksAreTwoPixelsAndTheFillIsNotDrawn();
    void everyModeGivesItsEngineFunctionsBytes();
    void equalBlocksAreGroupedInEveryCiphertext();
    void theCheckLineCountsWhatThePicturesShow();
    void aPointedBlockInLines();
    void everyFormatLoads_data();
    void everyFormatLoads();
    void badInputGetsAMessage_data();
    void badInputGetsAMessage();
    void theLimitIsCheckedBeforeDecoding();
    void theLargestPictureLoads();
    void savedPngCarriesTheVector();
    void hexDigits();
};

void PicturePassTest::bytesAreRgbaRowAfterRow_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QByteArray>("bytes");

    QImage odd(3, 2, QImage::Format_RGB32);
    // QRgb holds alpha first, the expected bytes have it last: 0xFF102030 becomes 10 20 30 ff.
    const QRgb colours[] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203};
    for (int i = 0; i < 6; ++i)
        odd.setPixel(i % 3, i / 3, colours[i]);
    QTest::newRow("odd width, no alpha")
        << odd << Hex("102030ff405060ff708090ffa0b0c0ffd0e0f0ff010203ff");

    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, 0x80112233);
    // Fully transparent, yet its white must survive as ff ff ff 00. A detour through a
    // premultiplied format would turn it into zeros.
    alpha.setPixel(1, 0, 0x00FFFFFF);
    QTest::newRow("alpha") << alpha << Hex("11223380ffffff00");

    // QImage pads each row to a multiple of four bytes, here one pixel and three bytes of padding.
    // The padding must not turn up in the result.
    QImage grey(1, 2, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 0x40;
    grey.scanLine(1)[0] = 0xFE;
    QTest::newRow("grey") << grey << Hex("404040fffefefeff");

    QImage indexed(3, 1, QImage::Format_Indexed8);
    // Pixels are indices into this table: index 1 is 0x7F00FF00, a half transparent green, and
    // gives 00 ff 00 7f.
    indexed.setColorTable({0xFF0000FF, 0x7F00FF00});
    indexed.scanLine(0)[0] = 1;
    indexed.scanLine(0)[1] = 0;
    indexed.scanLine(0)[2] = 1;
    QTest::newRow("indexed") << indexed << Hex("00ff007f0000ffff00ff007f");

    // Three bytes a pixel in memory; the missing alpha comes out as ff.
    QImage one(1, 1, QImage::Format_RGB888);
    one.setPixel(0, 0, 0xFFABCDEF);
    QTest::newRow("1 x 1") << one << Hex("abcdefff");
}

void PicturePassTest::bytesAreRgbaRowAfterRow() {
    QFETCH(QImage, picture);
    QFETCH(QByteArray, bytes);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(PictureBytes(picture).toHex(), bytes.toHex());
}

void PicturePassTest::blocksAreTwoPixelsAndTheFillIsNotDrawn() {
    // Three pixels a row, two rows: 24 bytes, three blocks, the second from
    // the end of the first row to the start of the second. One row of
    // three: a last block of one pixel and four zero bytes.
    IDEAKey key;
    key.UserKey[3] = 7;
    key.ExpandKey();
    IDEAEngine engine(&key);
    const InitVector iv{{1, 2, 3, 4, 5, 6, 7, 8}};
    for (const int height : {2, 1}) {
        QImage picture(3, height, QImage::Format_RGBA8888);
        // The alpha bytes vary as well, so the opaque pixels expected below cannot have been taken
        // over from the original. Running through bits() in one go works because a row of 3 * 4 =
        // 12 bytes needs no padding.
        for (int i = 0; i < 3 * height * 4; ++i)
            picture.bits()[i] = static_cast<uchar>(i * 37 + 1);
        const PicturePass pass(engine, picture, iv);
        QVERIFY(pass.Verified());
        QCOMPARE(pass.Blocks(), height == 2 ? 3 : 2);
        QCOMPARE(pass.Original(), picture);
        for (std::size_t m = 0; m < PictureModes().size(); ++m) {
            QVERIFY(pass.Has(m));
            QCOMPARE(pass.Picture(m).size(), picture.size());
        }

        const QByteArray plain = PictureBytes(picture);
        // A second way to the ECB ciphertext, without PicturePass. It includes the block that
        // holds the fill, so its size is the number of blocks times eight.
        const auto ecb = CipherBlockByBlock(
            plain.constData(), static_cast<std::size_t>(plain.size()), key.EncryptSubkeys());
        QCOMPARE(ecb.size(), static_cast<std::size_t>(pass.Blocks() * 8));
        for (int p = 0; p < 3 * height; ++p) {
            const QPoint pixel(p % 3, p / 3);
            const QColor shown = pass.Picture(Ecb).pixelColor(pixel);
            QCOMPARE(shown.red(), ecb[p * 4]);
            QCOMPARE(shown.green(), ecb[p * 4 + 1]);
            QCOMPARE(shown.blue(), ecb[p * 4 + 2]);
            // The fourth ciphertext byte of each pixel is not drawn. Used as alpha it would make
            // the picture partly see-through, so the picture is opaque throughout.
            QCOMPARE(shown.alpha(), 255);
            for (std::size_t m = 0; m < PictureModes().size(); ++m)
                QCOMPARE(pass.Picture(m).pixelColor(pixel).alpha(), 255);
            // Two pixels to a block, counted across row ends: pixel 3 is (0, 1) and belongs to
            // block 3 / 2 = 1.
            QCOMPARE(pass.BlockAt(pixel), p / 2);
            QCOMPARE(pass.CipherBlock(Ecb, p / 2),
                     QByteArray(reinterpret_cast<const char*>(ecb.data()) + p / 2 * 8, 8));
        }
        // The first column past the right edge. Taken as a running index it would be pixel 3, so
        // the bounds have to be checked before the block is worked out.
        QCOMPARE(pass.BlockAt(QPoint(3, 0)), -1);
        if (height == 2) {
            QCOMPARE(pass.PixelsOf(1), (std::vector<QPoint>{{2, 0}, {0, 1}}));
        } else {
            QCOMPARE(pass.PixelsOf(1), (std::vector<QPoint>{{2, 0}}));
            // The row has 12 bytes; the 4 from offset 8 on and four zeros make up the last block.
            QCOMPARE(pass.PlainBlock(1), plain.mid(8) + QByteArray(4, '\0'));
        }
    }
}

void PicturePassTest::everyModeGivesItsEngineFunctionsBytes() {
    // The pass's ciphertext of each mode is what the mode's engine function
    // makes of the picture's bytes, and the files' pass makes only the
    // modes chosen.
    IDEAKey key;
    key.UserKey[0] = 0x9C;
    key.ExpandKey();
    IDEAEngine engine(&key);
    const InitVector iv{{8, 7, 6, 5, 4, 3, 2, 1}};
    QImage picture(5, 3, QImage::Format_RGBA8888);
    for (int i = 0; i < 5 * 3 * 4; ++i)
        picture.bits()[i] = static_cast<uchar>(i * 11 + 5);
    const QByteArray plain = PictureBytes(picture);
    const PicturePass pass(engine, picture, iv);
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const PictureMode& mode = PictureModes()[m];
        IDEACipher cipher;
        mode.Encipher(engine, plain.constData(), cipher, static_cast<std::uint32_t>(plain.size()),
                      iv);
        QByteArray joined;
        // The blocks joined include the fill: 5 * 3 * 4 = 60 bytes make 8 blocks, that is 64
        // bytes.
        for (qint64 b = 0; b < pass.Blocks(); ++b)
            joined += pass.CipherBlock(m, b);
        QCOMPARE(joined, QByteArray(reinterpret_cast<const char*>(cipher.Buf),
                                    static_cast<qsizetype>(cipher.Len)));
        QCOMPARE(pass.Picture(m), CipherPicture(cipher.Buf, picture.size()));
    }
    for (std::size_t only = 0; only < PictureModes().size(); ++only) {
        // All false at first, so each round asks for exactly one mode.
        std::vector<bool> chosen(PictureModes().size());
        chosen[only] = true;
        const PicturePass files(engine, picture, iv, chosen);
        QVERIFY(files.Verified());
        for (std::size_t m = 0; m < PictureModes().size(); ++m) {
            QCOMPARE(files.Has(m), m == only);
            // A mode that was not chosen has a null picture; callers must ask Has() before they
            // use it.
            QCOMPARE(files.Picture(m).isNull(), m != only);
        }
        QCOMPARE(files.Picture(only), pass.Picture(only));
        // A pass with chosen modes does not group equal blocks, not even for the mode it made.
        QCOMPARE(files.EqualBlocks(only).Blocks(), 0);
    }
}

void PicturePassTest::equalBlocksAreGroupedInEveryCiphertext() {
    IDEAKey key;
    key.UserKey[5] = 1;
    key.ExpandKey();
    IDEAEngine engine(&key);
    QImage picture(8, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    // Pixel (4, 1) is number 1 * 8 + 4 = 12 in reading order, and 12 / 2 = 6 is its block.
    picture.setPixel(4, 1, 0xFFFFFFFF);
    const PicturePass pass(engine, picture, RandomVector());
    QVERIFY(pass.Verified());
    // Blocks 0..7; block 6 holds the white pixel. ECB keeps the plaintext's
    // equal blocks, the modes with a vector none.
    const PassBlocks& ecb = pass.EqualBlocks(Ecb);
    // Every member of a set counts, the first one included: seven equal blocks are seven repeated
    // ones, not six.
    QCOMPARE(ecb.RepeatedBlocks(), 7);
    QCOMPARE(ecb.Blocks(), 8);
    QCOMPARE(ecb.EqualSets(), 1);
    // The set lists its blocks in ascending order, with a gap where block 6 is.
    QCOMPARE(std::vector<qint64>(ecb.SetBegin(0), ecb.SetEnd(0)),
             (std::vector<qint64>{0, 1, 2, 3, 4, 5, 7}));
    // A block that has no equal belongs to no set, and indices before the first or past the last
    // block get the same answer, -1.
    QCOMPARE(pass.SetOf(Ecb, 6), -1);
    QCOMPARE(pass.SetOf(Ecb, -1), -1);
    QCOMPARE(pass.SetOf(Ecb, 8), -1);
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        if (!PictureModes()[m].TakesVector)
            continue;
        QCOMPARE(pass.EqualBlocks(m).RepeatedBlocks(), 0);
        // Block 0 is compared with all the others, including those whose plaintext equals its own.
        for (qint64 b = 1; b < pass.Blocks(); ++b)
            QVERIFY(pass.CipherBlock(m, b) != pass.CipherBlock(m, 0));
        // (0, 0) and (2, 1) are the first pixels of blocks 0 and 5, which have the same plaintext.
        // Their colours differ here and agree in the ECB picture below.
        QVERIFY(pass.Picture(m).pixel(0, 0) != pass.Picture(m).pixel(2, 1));
    }
    QCOMPARE(pass.Picture(Ecb).pixel(0, 0), pass.Picture(Ecb).pixel(2, 1));
}

void PicturePassTest::theCheckLineCountsWhatThePicturesShow() {
    IDEAKey key;
    for (std::uint8_t& byte : key.UserKey)
        byte = static_cast<std::uint8_t>(&byte - key.UserKey + 1);
    key.ExpandKey();
    IDEAEngine engine(&key);
    // Builds the expected second line from the pass's own counts, one entry for each mode in the
    // order of PictureModes(). The fixed beginnings checked further down then pin some of the
    // numbers themselves.
    const auto counts = [](const PicturePass& pass) {
        QStringList each;
        for (std::size_t m = 0; m < PictureModes().size(); ++m)
            each << QStringLiteral("%1 %2").arg(QLatin1String(PictureModes()[m].Name),
                                                GermanNumber(pass.EqualBlocks(m).RepeatedBlocks()));
        return QStringLiteral("Von %1 Bl\u00F6cken kommen mehrfach vor: ")
                   .arg(GermanNumber(pass.Blocks())) +
               each.join(QStringLiteral(" \u2013 ")) + u'.';
    };

    // A logo: a flat ground, the same block again and again in ECB.
    const PicturePass logo(engine, SamplePictures().front().Picture, RandomVector());
    const QStringList logoLines = CheckLine(logo).split(u'\n');
    // Two lines only: the explanation of the ECB noise is left out where ECB shows the repeats.
    QCOMPARE(logoLines.size(), 2);
    QVERIFY(logoLines[0].startsWith(QStringLiteral("\u2714 Gepr\u00FCft")));
    QCOMPARE(logoLines[1], counts(logo));
    // German style, with a dot between the thousands.
    QVERIFY(
        logoLines[1].startsWith(QStringLiteral("Von 21.600 Bl\u00F6cken kommen mehrfach vor: ")));
    QVERIFY(logo.EqualBlocks(Ecb).RepeatedBlocks() > 10000);

    // A photo has hardly any equal blocks, and the line says why ECB looks
    // like noise there too.
    const PicturePass photo(engine, NoisePicture(64, 3), RandomVector());
    const QStringList photoLines = CheckLine(photo).split(u'\n');
    // With no repeated ECB block a third line is added, and the checks below look for its key
    // phrases only.
    QCOMPARE(photoLines.size(), 3);
    QCOMPARE(photoLines[1], counts(photo));
    QVERIFY(photoLines[1].startsWith(
        QStringLiteral("Von 2.048 Bl\u00F6cken kommen mehrfach vor: ECB 0")));
    QVERIFY2(photoLines[2].contains(QStringLiteral("ECB verr\u00E4t nur gleiche Bl\u00F6cke")),
             qPrintable(photoLines[2]));
    QVERIFY(photoLines[2].contains(QStringLiteral("das ECB-Bild")));
    QVERIFY(photoLines[2].contains(QStringLiteral("Rauschen")));
}

void PicturePassTest::aPointedBlockInLines() {
    IDEAKey key;
    IDEAEngine engine(&key);
    // 12 bytes in two blocks; the second holds one pixel and four bytes of fill.
    QImage picture(3, 1, QImage::Format_RGBA8888);
    picture.fill(QColor(1, 2, 3, 4));
    const PicturePass pass(engine, picture, InitVector{{0, 0, 0, 0, 0, 0, 0, 1}});
    const QStringList lines = PointedBlockLines(pass, 1).split(u'\n');
    QCOMPARE(lines.size(), PointedBlockLineCount(PictureModes().size()));
    // The lines count blocks and bytes from one, while the code and the pixel coordinates count
    // from zero: block 1 is shown as "Block 2" with bytes 9 to 12.
    QCOMPARE(lines[0], QStringLiteral("Block 2 von 2 \u00B7 Bytes 9\u201312 \u00B7 4 Bytes "
                                      "Bilddaten, 4 F\u00FCllbytes (0x00) \u00B7 Pixel (2, 0)"));
    QCOMPARE(lines[1], QStringLiteral("Klartext: 0x01 0x02 0x03 0x04 0x00 0x00 0x00 0x00"));
    // The first two lines describe the block and its plaintext, so mode m stands in line m + 2.
    // Names are padded to ten characters, which aligns the bytes of all modes.
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        QCOMPARE(lines[static_cast<qsizetype>(m) + 2],
                 (QLatin1String(PictureModes()[m].Name) + u':').leftJustified(10) +
                     ByteGroups(pass.CipherBlock(m, 1)));
    // A block filled with picture data names both its pixels and says nothing of fill.
    QCOMPARE(BlockAndPixels(pass, 0),
             QStringLiteral("Block 1 von 2 \u00B7 Bytes 1\u20138 \u00B7 Pixel (0, 0) und (1, 0)"));

    // Two equal blocks: each has one other in ECB.
    QImage pair(4, 1, QImage::Format_RGBA8888);
    pair.fill(QColor(9, 9, 9));
    const PicturePass two(engine, pair, RandomVector());
    // The block pointed at is not counted among the others, so a set of two gives one, in the
    // singular.
    QCOMPARE(EqualCipherBlocks(two, Ecb, 0),
             QStringLiteral("1 anderer Block hat denselben ECB-Chiffretext (umrandet)."));
    QVERIFY(PointedBlockLines(two, 1).split(u'\n')[static_cast<qsizetype>(Ecb) + 2].endsWith(
        QStringLiteral(", ebenso 1 anderer Block (umrandet)")));
}

void PicturePassTest::everyFormatLoads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("expected");
    // Fifteen colours fit any palette of 256, so the palette of a GIF need not lose any of them.
    QImage colours(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            colours.setPixel(x, y, qRgb(x * 50, y * 100, 200));
    // The formats Qt can write depend on its installed plugins; one it cannot write here gets no
    // row instead of a failure.
    for (const char* format : {"png", "bmp", "ppm", "gif"})
        if (QImageWriter::supportedImageFormats().contains(format))
            QTest::newRow(format) << Encoded(colours, format) << colours;
    QImage alpha(3, 1, QImage::Format_ARGB32);
    // With an alpha of 4 out of 255, premultiplied colours this small would be rounded away, so
    // the row shows that they are kept as they are.
    alpha.fill(QColor(1, 2, 3, 4));
    QTest::newRow("png with alpha") << Encoded(alpha, "png") << alpha;
    // Turning to grey loses the colours, so the expected picture is the grey one and not the one
    // it was made from.
    QImage grey = colours.convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("grey png") << Encoded(grey, "png") << grey;
    QImage indexed = colours.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("indexed png") << Encoded(indexed, "png") << indexed;
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::green);
    QTest::newRow("1 x 1") << Encoded(one, "png") << one;
}

void PicturePassTest::everyFormatLoads() {
    QFETCH(QByteArray, file);
    QFETCH(QImage, expected);
    const LoadedPicture loaded = Load(file);
    QCOMPARE(loaded.Error, QString());
    // Whatever the file stores, grey, indexed or without alpha, the loaded picture has this one
    // format.
    QCOMPARE(loaded.Picture.format(), QImage::Format_RGBA8888);
    // The formats differ, and QImage would call such pictures unequal; only their RGBA bytes are
    // compared.
    QCOMPARE(PictureBytes(loaded.Picture), PictureBytes(expected));
}

void PicturePassTest::badInputGetsAMessage_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 255));
    const QByteArray png = Encoded(picture, "png");
    QTest::newRow("text") << QByteArray("Das ist kein Bild.\n") << "kein Bild";
    QTest::newRow("empty") << QByteArray() << "leer";
    QTest::newRow("truncated png") << png.left(png.size() / 2) << "unvollst\u00E4ndig";
    // The signature and the header chunk take 8 + 25 = 33 bytes, so the size can still be read at
    // 40 bytes but no pixel data follow.
    QTest::newRow("only the png header") << png.left(40) << "unvollst\u00E4ndig";
    QTest::newRow("header claims 100000 x 100000") << PngClaiming(100000, 100000) << "zu gro\u00DF";
}

void PicturePassTest::badInputGetsAMessage() {
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const LoadedPicture loaded = Load(file);
    QVERIFY(loaded.Picture.isNull());
    QVERIFY2(loaded.Error.contains(message), qPrintable(loaded.Error));

    // The same bytes again from a file: the message stays, with the bare file name in front and
    // not the whole path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bild.png"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closed before loading, so that no bytes are still waiting in the buffer of QFile.
    out.close();
    const LoadedPicture fromFile = LoadPictureFile(path);
    QVERIFY(fromFile.Picture.isNull());
    QVERIFY2(fromFile.Error.startsWith(QStringLiteral("„bild.png“: ")), qPrintable(fromFile.Error));
    QVERIFY(fromFile.Error.contains(message));
}

void PicturePassTest::theLimitIsCheckedBeforeDecoding() {
    // The header alone decides: the file's data are those of 4 x 4 pixels.
    QVERIFY(Load(PngClaiming(100, 101), 10000).Error.contains(QStringLiteral("zu gro\u00DF")));
    // At the limit the file is decoded, and found short of data.
    QVERIFY(
        Load(PngClaiming(100, 100), 10000).Error.contains(QStringLiteral("unvollst\u00E4ndig")));
    // A complete file of exactly 10000 pixels loads: the limit itself is allowed.
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(!Load(Encoded(picture, "png"), 10000).Picture.isNull());

    QTemporaryDir dir;
    QVERIFY(LoadPictureFile(dir.filePath(QStringLiteral("fehlt.png")))
                .Error.contains(QStringLiteral("gibt es nicht")));
    QVERIFY(LoadPictureFile(dir.path()).Error.contains(QStringLiteral("Ordner")));
    // Root can read a file whatever its permissions say, so the case would fail for that user.
    if (geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("gesperrt.png"));
        QFile file(locked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Encoded(picture, "png"));
        file.close();
        // Write permission alone: the file exists and is complete but cannot be opened for
        // reading.
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        QVERIFY(LoadPictureFile(locked).Error.contains(QStringLiteral("nicht lesen")));
    }
}

void PicturePassTest::theLargestPictureLoads() {
    // Grey at one byte a pixel keeps this source at 64 MiB; with four bytes it would take 256.
    QImage largest(8192, 8192, QImage::Format_Grayscale8);
    largest.fill(90);
    const LoadedPicture loaded = Load(Encoded(largest, "png"));
    QCOMPARE(loaded.Error, QString());
    QCOMPARE(loaded.Picture.size(), QSize(8192, 8192));
    // One row beyond the default limit. Only the header claims that size, so no second large
    // picture has to be built.
    QVERIFY(Load(PngClaiming(8192, 8193)).Error.contains(QStringLiteral("zu gro\u00DF")));
}

void PicturePassTest::savedPngCarriesTheVector() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cbc.png"));
    QImage picture(3, 3, QImage::Format_RGBX8888);
    picture.fill(QColor(9, 8, 7));
    const InitVector iv{{0x00, 0x1F, 0xA0, 0xFF, 0x12, 0x34, 0x56, 0x78}};
    // An empty string means success; otherwise the returned text is the error message.
    QCOMPARE(SavePicturePng(picture, path, &iv), QString());
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    // Sixteen capital digits without separators, with leading zeros kept, so that the vector can
    // be read back byte by byte.
    QCOMPARE(reader.text(QStringLiteral("IV")), QStringLiteral("001FA0FF12345678"));
    // The reader may choose another format for the same pixels, hence the conversion before
    // comparing.
    QCOMPARE(reader.read().convertToFormat(QImage::Format_RGBX8888), picture);

    const QString ecb = dir.filePath(QStringLiteral("ecb.png"));
    QCOMPARE(SavePicturePng(picture, ecb), QString());
    // Without a vector the file carries no text at all, not an empty entry.
    QVERIFY(QImageReader(ecb).textKeys().isEmpty());

    // No file, not even a temporary one, where the writing failed.
    const QString nowhere = dir.filePath(QStringLiteral("fehlt/cbc.png"));
    // The folder in this path does not exist, so the file cannot be created.
    QVERIFY(!SavePicturePng(picture, nowhere, &iv).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{QStringLiteral("cbc.png"), QStringLiteral("ecb.png")}));
}

void PicturePassTest::hexDigits() {
    std::uint8_t bytes[2] = {1, 2};
    // Capital and small digits may be mixed, and the third argument is the number of bytes, each
    // taking two digits.
    QVERIFY(BytesFromHex(QStringLiteral("aB0f"), bytes, 2));
    QCOMPARE(bytes[0], 0xAB);
    QCOMPARE(bytes[1], 0x0F);
    // In turn a digit too few, one too many, a letter beyond f, a space, and a sign that a general
    // number parser would accept.
    for (const char* bad : {"aB0", "aB0f0", "aB0g", "aB 0", "+1ab"}) {
        QVERIFY2(!BytesFromHex(QString::fromLatin1(bad), bytes, 2), bad);
        QCOMPARE(bytes[0], 0xAB);
    }
    // Arabic-Indic digits: Unicode counts them as digits, but only the ASCII ones are allowed
    // here.
    QVERIFY(!BytesFromHex(QStringLiteral("\u0661\u0662ab"), bytes, 2));
    QCOMPARE(VectorHex(InitVector{{0, 1, 0xAB, 0xFF, 0x10, 0, 0, 9}}),
             QStringLiteral("0001ABFF10000009"));
}

QTEST_MAIN(PicturePassTest)
#include "PicturePassTest.moc"
