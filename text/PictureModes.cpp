#include "PictureModes.h"

#include "cipher/IDEAEngine.h"

namespace {

constexpr PictureMode Modes[] = {
    {"ECB",
     u"Electronic Codebook: Jeder Block wird f\u00FCr sich verschl\u00FCsselt. Gleiche "
     u"Bl\u00F6cke ergeben gleichen Chiffretext, darum bleiben Fl\u00E4chen einer Farbe und "
     u"ihre Umrisse erkennbar.",
     false,
     [](IDEAEngine& engine, const char* plaintext, IDEACipher& cipher, std::uint32_t length,
        const InitVector&) { engine.Encrypt(plaintext, cipher, length); },
     [](IDEAEngine& engine, const IDEACipher& cipher, char*& plaintext, const InitVector&) {
         engine.Decrypt(cipher, plaintext);
     }},
    {"CBC",
     u"Cipher Block Chaining: Jeder Block wird vor dem Verschl\u00FCsseln mit dem Chiffretext "
     u"des Blocks davor verkn\u00FCpft, der erste mit dem Initialisierungsvektor, der bei jedem "
     u"Lauf neu aus der Zufallsquelle des Systems kommt. Gleiche Bl\u00F6cke ergeben so "
     u"verschiedenen Chiffretext: Das Bild wird zu Rauschen. Verschl\u00FCsselt wird Block "
     u"f\u00FCr Block nacheinander, denn jeder braucht den Chiffretext des vorigen. Unter dem "
     u"Null-Schl\u00FCssel bleiben Streifen, und in Fl\u00E4chen einer Farbe kehren Bl\u00F6cke "
     u"wieder: Die Verkettung l\u00E4uft dort im Kreis.",
     true,
     [](IDEAEngine& engine, const char* plaintext, IDEACipher& cipher, std::uint32_t length,
        const InitVector& iv) { engine.EncryptCBC(plaintext, cipher, length, iv.Bytes); },
     [](IDEAEngine& engine, const IDEACipher& cipher, char*& plaintext, const InitVector& iv) {
         engine.DecryptCBC(cipher, plaintext, iv.Bytes);
     }},
};

} // namespace

std::span<const PictureMode> PictureModes() {
    return Modes;
}

QString ModeOption(const PictureMode& mode) {
    return QString::fromLatin1(mode.Name).toLower();
}

QString ModeCaption(const PictureMode& mode) {
    return QStringLiteral("IDEA im %1-Modus").arg(QLatin1String(mode.Name));
}
