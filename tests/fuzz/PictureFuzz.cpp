// Any bytes as a picture file: loaded as the picture window loads a file,
// then mapped to bytes and enciphered. Loading either gives a picture or a
// message, never both or neither; a picture's bytes are its pixels, and every
// mode's ciphertext comes back to them.

#include "Check.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "tests/BlockByBlock.h"
#include "tests/ModeNamed.h"
#include "text/PictureFiles.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdint>
#include <cstring>

namespace {

// Small enough that a header claiming more is refused before it costs
// the fuzzer its memory.
constexpr qint64 FuzzPixels = 512 * 512;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The image plugins are found through the application object.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer file;
    file.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    file.open(QIODevice::ReadOnly);
    const LoadedPicture loaded = LoadPicture(&file, FuzzPixels);
    FUZZ_CHECK(loaded.Picture.isNull() != loaded.Error.isEmpty());
    if (loaded.Picture.isNull())
        return 0;
    const QImage& picture = loaded.Picture;
    FUZZ_CHECK(qint64{picture.width()} * picture.height() <= FuzzPixels);

    const QByteArray bytes = PictureBytes(picture);
    FUZZ_CHECK(bytes.size() == qsizetype{picture.width()} * picture.height() * 4);
    for (int y = 0; y < picture.height(); y += 1 + picture.height() / 8)
        for (int x = 0; x < picture.width(); x += 1 + picture.width() / 8) {
            const QColor c = picture.pixelColor(x, y);
            const char* p = bytes.constData() + (qsizetype{y} * picture.width() + x) * 4;
            FUZZ_CHECK(std::uint8_t(p[0]) == c.red() && std::uint8_t(p[1]) == c.green() &&
                       std::uint8_t(p[2]) == c.blue() && std::uint8_t(p[3]) == c.alpha());
        }

    IDEAKey key;
    std::memcpy(key.UserKey, data, size < 16 ? size : 16);
    key.ExpandKey();
    IDEAEngine engine(&key);
    const InitVector iv{{1, 2, 3, 4, 5, 6, 7, 8}};
    const PicturePass pass(engine, picture, iv);
    FUZZ_CHECK(pass.Verified());
    FUZZ_CHECK(pass.Blocks() == (bytes.size() + 7) / 8);
    for (std::size_t m = 0; m < PictureModes().size(); ++m)
        FUZZ_CHECK(pass.Picture(m).size() == picture.size());
    // The last block of ECB, fill and all, against CipherBlock.
    const std::size_t ecb = ModeNamed("ECB");
    const qint64 last = pass.Blocks() - 1;
    const auto expected =
        CipherBlockByBlock(bytes.constData() + last * 8,
                           static_cast<std::size_t>(bytes.size() - last * 8), key.EncryptSubkeys());
    FUZZ_CHECK(std::memcmp(pass.CipherBlock(ecb, last).constData(), expected.data(), 8) == 0);
    const QRgb shown = pass.Picture(ecb).pixel(0, 0);
    const QByteArray first = pass.CipherBlock(ecb, 0);
    FUZZ_CHECK(qRed(shown) == std::uint8_t(first[0]) && qGreen(shown) == std::uint8_t(first[1]) &&
               qBlue(shown) == std::uint8_t(first[2]) && qAlpha(shown) == 255);
    return 0;
}
