#include "CommandLine.h"

#include "Application.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "cipher/Wipe.h"
#include "text/PicturePass.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRandomGenerator>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const char* const OurOptions[] = {"bild", "ecb", "cbc", "schluessel", "help", "h", "version", "v"};

void Say(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

int UsageFailure(const QString& why) {
    Say(stderr, QStringLiteral("kolvane: %1\nAufruf: kolvane --bild EINGABE [--ecb AUSGABE.png] "
                               "[--cbc AUSGABE.png] [--schluessel HEX32]\n"
                               "Mehr mit: kolvane --help\n")
                    .arg(why));
    return UsageError;
}

int InputFailure(const QString& why) {
    Say(stderr, QStringLiteral("kolvane: %1\n").arg(why));
    return BadInput;
}

} // namespace

bool WantsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            continue;
        arg += arg[1] == '-' ? 2 : 1;
        const std::size_t name = std::strcspn(arg, "=");
        for (const char* ours : OurOptions)
            if (std::strlen(ours) == name && std::strncmp(arg, ours, name) == 0)
                return true;
    }
    return false;
}

int RunCommandLine(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("kolvane"));
    application.setApplicationVersion(QStringLiteral(KOLVANE_VERSION));
    // The parser's own headings and errors in German.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tambrel - Kolvane zeigt die Blockchiffre IDEA. Ohne Optionen öffnet es sein Fenster.\n"
        "Mit --bild verschlüsselt es ein Bild wie das Fenster „ECB im Bild“, ohne Fenster: die "
        "Bytes des Bildes in RGBA, Zeile für Zeile, mit IDEA im ECB- und im CBC-Modus, und "
        "schreibt die Chiffretexte als Bilder derselben Größe (PNG). Der IV des CBC-Modus kommt "
        "aus der Zufallsquelle des Systems und steht im PNG als Text „IV“.\n"
        "Exit-Status: 0 geschrieben, 1 Eingabe unbrauchbar (nichts geschrieben), 2 falscher "
        "Aufruf."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Version."));
    const QCommandLineOption picture(
        QStringLiteral("bild"),
        QStringLiteral("Das Bild, das verschlüsselt wird (PNG, JPEG, BMP, GIF, PPM …)."),
        QStringLiteral("EINGABE"));
    const QCommandLineOption ecb(QStringLiteral("ecb"),
                                 QStringLiteral("Schreibt das Bild in IDEA-ECB als PNG."),
                                 QStringLiteral("AUSGABE.png"));
    const QCommandLineOption cbc(
        QStringLiteral("cbc"),
        QStringLiteral("Schreibt das Bild in IDEA-CBC als PNG, mit dem IV als Text „IV“."),
        QStringLiteral("AUSGABE.png"));
    const QCommandLineOption key(
        QStringLiteral("schluessel"),
        QStringLiteral("Der 128-Bit-Schlüssel als 32 Hex-Ziffern. Ohne ihn ein zufälliger "
                       "Schlüssel aus der Zufallsquelle des Systems."),
        QStringLiteral("HEX32"));
    for (const QCommandLineOption* option : {&help, &version, &picture, &ecb, &cbc, &key})
        parser.addOption(*option);

    if (!parser.parse(QCoreApplication::arguments()))
        return UsageFailure(parser.errorText());
    if (parser.isSet(help)) {
        Say(stdout, parser.helpText());
        return Written;
    }
    if (parser.isSet(version)) {
        Say(stdout, QStringLiteral("Tambrel - Kolvane %1\n").arg(QStringLiteral(KOLVANE_VERSION)));
        return Written;
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageFailure(QStringLiteral("Unerwartetes Argument „%1“.")
                                .arg(parser.positionalArguments().first()));
    for (const QCommandLineOption* option : {&picture, &ecb, &cbc, &key})
        if (parser.values(*option).size() > 1)
            return UsageFailure(
                QStringLiteral("--%1 ist mehrfach angegeben.").arg(option->names().first()));
    if (!parser.isSet(picture))
        return UsageFailure(QStringLiteral("--bild fehlt."));
    if (!parser.isSet(ecb) && !parser.isSet(cbc))
        return UsageFailure(QStringLiteral("Nichts zu schreiben: --ecb oder --cbc fehlt."));
    const QString ecbPath = parser.value(ecb);
    const QString cbcPath = parser.value(cbc);
    if (parser.isSet(ecb) && parser.isSet(cbc) &&
        QFileInfo(ecbPath).absoluteFilePath() == QFileInfo(cbcPath).absoluteFilePath())
        return UsageFailure(QStringLiteral("--ecb und --cbc nennen dieselbe Datei."));

    IDEAKey userKey;
    if (parser.isSet(key)) {
        // The key is a secret: no message repeats it.
        if (!BytesFromHex(parser.value(key), userKey.UserKey, sizeof userKey.UserKey))
            return UsageFailure(
                QStringLiteral("--schluessel braucht genau 32 Hex-Ziffern (128 Bit)."));
    } else {
        quint32 words[4];
        QRandomGenerator::system()->generate(std::begin(words), std::end(words));
        std::memcpy(userKey.UserKey, words, sizeof userKey.UserKey);
        Wipe(words, sizeof words);
    }
    userKey.ExpandKey();
    IDEAEngine engine(&userKey);

    const LoadedPicture loaded = LoadPictureFile(parser.value(picture));
    if (!loaded.Error.isEmpty())
        return InputFailure(loaded.Error);
    const PicturePass pass(engine, loaded.Picture, RandomVector());
    if (!pass.Verified())
        return InputFailure(QStringLiteral("Die Chiffretexte ergeben entschlüsselt nicht das "
                                           "Original; nichts geschrieben."));

    std::vector<QString> written;
    const auto write = [&](const QImage& image, const QString& path, const CBCVector* iv) {
        const QString error = SavePicturePng(image, path, iv);
        if (error.isEmpty())
            written.push_back(path);
        return error;
    };
    QString error;
    if (parser.isSet(ecb))
        error = write(pass.ECBPicture(), ecbPath, nullptr);
    if (error.isEmpty() && parser.isSet(cbc))
        error = write(pass.CBCPicture(), cbcPath, &pass.Vector());
    if (!error.isEmpty()) {
        // Both pictures or none.
        for (const QString& path : written)
            QFile::remove(path);
        return InputFailure(error + QStringLiteral(" Nichts geschrieben."));
    }
    return Written;
}

namespace {

// What Qt says while it looks for a display, held back until it is clear
// whether there is one.
struct HeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler qtHandler = nullptr;

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt found no platform to show windows on and would abort.
        Say(stderr,
            QStringLiteral("kolvane: Keine grafische Anzeige gefunden: DISPLAY ist nicht gesetzt "
                           "oder die Anzeige ist nicht erreichbar. Das Fenster braucht eine; die "
                           "Bilder lassen sich ohne schreiben: kolvane --bild EINGABE --ecb "
                           "AUSGABE.png (mehr mit kolvane --help).\n"));
        std::_Exit(1);
    }
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.qpa"))
        heldMessages.push_back({type, category, text});
    else
        qtHandler(type, context, text);
}

} // namespace

std::unique_ptr<TApplication> StartApplication(int& argc, char** argv) {
    qtHandler = qInstallMessageHandler(WhileStarting);
    auto application = std::make_unique<TApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& held : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.Category.constData());
        qtHandler(held.Type, context, held.Text);
    }
    return application;
}
