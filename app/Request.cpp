/*
 * Turns the program's argument list into one Request: a picture job, a text to print or a usage
 * error. The options are built from PictureModes(), which UsageLines walks too, so the parser, its
 * help and the usage line follow the same table. ParseRequest checks the call step by step and
 * returns at the first thing that settles the answer, so later steps can rely on earlier ones.
 * Nothing is kept between calls; RunCommandLine acts on the result.
 */
#include "Request.h"

#include "cipher/Wipe.h"
#include "text/PicturePass.h"

#include <QCommandLineParser>

#include <cstdint>

QString UsageLines() {
    QString outputs;
    // Each group ends in a space because %1 below stands directly before the bracket of
    // --schluessel; with no modes the line would still read correctly.
    for (const PictureMode& mode : PictureModes())
        outputs += QStringLiteral("[--%1 AUSGABE.png] ").arg(ModeOption(mode));
    return QStringLiteral("Aufruf: kolvane --bild EINGABE %1[--schluessel HEX32 | --schluessel -]\n"
                          "Mehr mit: kolvane --help\n")
        .arg(outputs);
}

// Plain text without markup: the manual page's generator passes it through Roff, which does the
// escaping.
QString OutputOptionText(const PictureMode& mode) {
    return mode.TakesVector
               ? QStringLiteral("Schreibt das Bild in IDEA-%1 als PNG, mit dem IV als Text "
                                "\u201EIV\u201C.")
                     .arg(QLatin1String(mode.Name))
               : QStringLiteral("Schreibt das Bild in IDEA-%1 als PNG.")
                     .arg(QLatin1String(mode.Name));
}

// The order of the checks decides which message a call with several mistakes gets. --help beats a
// missing --bild or a stray argument, but an unknown option beats --help, because parse fails
// first.
Request ParseRequest(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tambrel - Kolvane zeigt die Blockchiffre IDEA. Ohne Argumente \u00F6ffnet es sein "
        "Fenster.\n"
        "Mit --bild verschl\u00FCsselt es ein Bild wie das Fenster \u201EECB im Bild\u201C, ohne "
        "Fenster: die Bytes des Bildes in RGBA, Zeile f\u00FCr Zeile, mit IDEA in den Modi, "
        "deren Ausgabe genannt ist, und schreibt die Chiffretexte als Bilder derselben "
        "Gr\u00F6\u00DFe (PNG), alle oder keines. Der IV eines Modus mit Vektor kommt aus der "
        "Zufallsquelle des Systems und steht im PNG als Text \u201EIV\u201C.\n"
        "Exit-Status: 0 geschrieben, 1 Eingabe unbrauchbar, Ausgabe nicht schreibbar oder zu "
        "wenig Arbeitsspeicher (nichts geschrieben), 2 falscher Aufruf."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Zeigt die Version."));
    const QCommandLineOption picture(
        QStringLiteral("bild"),
        QStringLiteral("Das Bild, das verschl\u00FCsselt wird (PNG, JPEG, BMP, GIF, PPM \u2026; "
                       "kein SVG)."),
        QStringLiteral("EINGABE"));
    // In the order of PictureModes(), which request.Outputs inherits below: RunPictures looks up
    // the output of mode m at index m.
    std::vector<QCommandLineOption> outputs;
    for (const PictureMode& mode : PictureModes())
        outputs.emplace_back(ModeOption(mode), OutputOptionText(mode),
                             QStringLiteral("AUSGABE.png"));
    const QCommandLineOption key(
        QStringLiteral("schluessel"),
        QStringLiteral("Der 128-Bit-Schl\u00FCssel als 32 Hex-Ziffern; mit \u201E-\u201C von der "
                       "Standardeingabe, wo ihn andere Benutzer nicht sehen. Ohne ihn ein "
                       "zuf\u00E4lliger Schl\u00FCssel aus der Zufallsquelle des Systems."),
        QStringLiteral("HEX32"));
    // Holds pointers into outputs, so outputs must be complete by now; a later emplace_back could
    // move its elements and leave these dangling.
    std::vector<const QCommandLineOption*> options{&help, &version, &picture};
    for (const QCommandLineOption& output : outputs)
        options.push_back(&output);
    options.push_back(&key);
    for (const QCommandLineOption* option : options)
        parser.addOption(*option);

    // parse, unlike process, neither prints nor exits on an error, so the caller keeps control of
    // the message and the exit status.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            return UsageError{
                QStringLiteral("Unbekannte Option \u201E%1%2\u201C.")
                    .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name)};
        }
        // No unknown name is left to blame here, for instance when an option lacks its value; the
        // parser's own text says which.
        return UsageError{parser.errorText()};
    }
    if (parser.isSet(help))
        return TextRequest{parser.helpText()};
    if (parser.isSet(version))
        return TextRequest{
            QStringLiteral("Tambrel - Kolvane %1\n").arg(QStringLiteral(KOLVANE_VERSION))};
    if (!parser.positionalArguments().isEmpty())
        return UsageError{QStringLiteral("Unerwartetes Argument \u201E%1\u201C.")
                              .arg(parser.positionalArguments().first())};
    // value() returns the last of several values, so without this check a second --bild would
    // silently replace the first.
    for (const QCommandLineOption* option : options)
        if (parser.values(*option).size() > 1)
            return UsageError{
                QStringLiteral("--%1 ist mehrfach angegeben.").arg(option->names().first())};
    if (!parser.isSet(picture))
        return UsageError{QStringLiteral("--bild fehlt.")};
    PictureRequest request;
    request.Input = parser.value(picture);
    bool anyOutput = false, emptyName = request.Input.isEmpty();
    QStringList names;
    for (const QCommandLineOption& output : outputs) {
        request.Outputs.push_back(parser.value(output));
        anyOutput = anyOutput || parser.isSet(output);
        // An option not given also yields an empty value, hence isSet. Without this check an empty
        // name would pass for a mode not asked for, and its picture would be skipped without a
        // word.
        emptyName = emptyName || (parser.isSet(output) && request.Outputs.back().isEmpty());
        names << QStringLiteral("--") + output.names().first();
    }
    if (!anyOutput) {
        // takeLast needs at least one mode in the table. The names --ecb, --cbc and --ctr would
        // become "--ecb, --cbc oder --ctr"; a single name stands alone.
        const QString last = names.takeLast();
        return UsageError{QStringLiteral("Nichts zu schreiben: %1 fehlt.")
                              .arg(names.isEmpty() ? last
                                                   : names.join(QStringLiteral(", ")) +
                                                         QStringLiteral(" oder ") + last)};
    }
    if (emptyName)
        return UsageError{QStringLiteral("Ein Dateiname ist leer.")};
    // Without the option, Key keeps its default, Random.
    if (parser.isSet(key)) {
        request.KeyHex = parser.value(key);
        // The dash is only noted here; standard input is read later, in RunPictures.
        if (request.KeyHex == QStringLiteral("-")) {
            request.Key = PictureRequest::KeyFrom::StandardInput;
            request.KeyHex.clear();
        } else {
            std::uint8_t bytes[16];
            // Decoded only to test the digits, then wiped; the request carries the text.
            // RunPictures decodes it again without looking at the result, so it depends on this
            // check.
            const bool hex = BytesFromHex(request.KeyHex, bytes, sizeof bytes);
            Wipe(bytes, sizeof bytes);
            // The key is a secret: no message repeats it.
            if (!hex)
                return UsageError{
                    QStringLiteral("--schluessel braucht genau 32 Hex-Ziffern (128 Bit) oder "
                                   "\u201E-\u201C.")};
            request.Key = PictureRequest::KeyFrom::Argument;
        }
    }
    return request;
}
