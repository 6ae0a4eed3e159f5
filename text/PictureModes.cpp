/*
 * Binds the picture modes to the cipher engine through a table of plain function pointers. A
 * caller takes a row from the span and calls its Encipher and later its Decipher with the same
 * engine and vector, without knowing which mode it runs. The small adapters above the table give
 * engine methods of differing signatures one common form. The text helpers at the end derive
 * option, caption and list from a row's name, so they follow the table.
 */
#include "PictureModes.h"

#include "BlockMap.h"

#include "cipher/IDEAEngine.h"

namespace {

// The engine's functions in the form of the table: ECB takes no vector,
// the other modes the vector's bytes.
void EncipherECB(IDEAEngine& engine, const char* plaintext, IDEACipher& cipher,
                 std::uint32_t length, const InitVector& /*iv*/) {
    engine.Encrypt(plaintext, cipher, length);
}
void DecipherECB(IDEAEngine& engine, const IDEACipher& cipher, char*& plaintext,
                 const InitVector& /*iv*/) {
    // The caller owns what plaintext points to afterwards: PicturePass passes a null pointer in
    // and frees the result with delete[].
    engine.Decrypt(cipher, plaintext);
}
// The member pointer is a template argument, so each instantiation is an ordinary function whose
// address fits the table; a pointer to member would not convert.
template <auto Function>
void Encipher(IDEAEngine& engine, const char* plaintext, IDEACipher& cipher, std::uint32_t length,
              const InitVector& iv) {
    (engine.*Function)(plaintext, cipher, length, iv.Bytes);
}
template <auto Function>
void Decipher(IDEAEngine& engine, const IDEACipher& cipher, char*& plaintext,
              const InitVector& iv) {
    (engine.*Function)(cipher, plaintext, iv.Bytes);
}

// A row's index is its identity: PicturePass keeps its chosen flags and results by it, so
// reordering rows changes what a stored index means. PicturePass also runs the rows' functions on
// several threads with one engine, so they must bear concurrent calls.
constexpr PictureMode Modes[] = {
    {"ECB",
     u"Electronic Codebook: Jeder Block wird f\u00FCr sich verschl\u00FCsselt. Gleiche "
     u"Bl\u00F6cke ergeben gleichen Chiffretext, darum bleiben Fl\u00E4chen einer Farbe und "
     u"ihre Umrisse erkennbar.",
     false, EncipherECB, DecipherECB},
    {"CBC",
     u"Cipher Block Chaining: Jeder Block wird vor dem Verschl\u00FCsseln mit dem Chiffretext "
     u"des Blocks davor verkn\u00FCpft, der erste mit dem Initialisierungsvektor, der bei jedem "
     u"Lauf neu aus der Zufallsquelle des Systems kommt. Gleiche Bl\u00F6cke ergeben so "
     u"verschiedenen Chiffretext: Das Bild wird zu Rauschen. Verschl\u00FCsselt wird Block "
     u"f\u00FCr Block nacheinander, denn jeder braucht den Chiffretext des vorigen. Unter dem "
     u"Null-Schl\u00FCssel bleiben Streifen, und in Fl\u00E4chen einer Farbe kehren Bl\u00F6cke "
     u"wieder: Die Verkettung l\u00E4uft dort im Kreis.",
     true, Encipher<&IDEAEngine::EncryptCBC>, Decipher<&IDEAEngine::DecryptCBC>},
    {"CTR",
     u"Counter: Der Vektor ist ein Z\u00E4hler, der von Block zu Block um 1 weiterz\u00E4hlt. "
     u"Verschl\u00FCsselt wird der Z\u00E4hlerstand, und das Ergebnis wird mit dem Block "
     u"verkn\u00FCpft. Gleiche Bl\u00F6cke ergeben so verschiedenen Chiffretext, und nichts "
     u"wird aufgef\u00FCllt: Der Chiffretext ist genau so lang wie das Bild. Ver- und "
     u"Entschl\u00FCsseln sind dieselbe Rechnung, f\u00FCr alle Bl\u00F6cke zugleich. Unter dem "
     u"Null-Schl\u00FCssel scheinen die Umrisse des Bildes durch: Die verschl\u00FCsselten "
     u"Z\u00E4hlerst\u00E4nde folgen dann einem Muster, und ein Muster verbirgt nicht, wo sich "
     u"das Bild \u00E4ndert.",
     true, Encipher<&IDEAEngine::EncryptCTR>, Decipher<&IDEAEngine::DecryptCTR>},
};

} // namespace

std::span<const PictureMode> PictureModes() {
    // The array has static storage, so the span stays valid for the whole run.
    return Modes;
}

QString ModeOption(const PictureMode& mode) {
    return QString::fromLatin1(mode.Name).toLower();
}

QString ModeCaption(const PictureMode& mode) {
    return QStringLiteral("IDEA im %1-Modus").arg(QLatin1String(mode.Name));
}

QString ModeNames() {
    QStringList names;
    for (const PictureMode& mode : PictureModes())
        names << QLatin1String(mode.Name);
    return GermanList(names);
}
