#pragma once

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

struct PictureMode;

// What a call of the program with arguments asks for, parsed without
// touching any file.

// kolvane --bild EINGABE [--ecb AUSGABE.png] [--cbc AUSGABE.png] ...
//         [--schluessel HEX32 | --schluessel -]
// with an output option for each mode of PictureModes().
struct PictureRequest {
    QString Input;
    std::vector<QString> Outputs; // one for each mode, empty where not asked for
    enum class KeyFrom { Random, Argument, StandardInput };
    KeyFrom Key = KeyFrom::Random;
    QString KeyHex; // the 32 hex digits of an argument: a secret, wiped once read
};
// --help or --version: a text for standard output.
struct TextRequest {
    QString Text;
};
// Anything else: why, in German.
struct UsageError {
    QString Why;
};
using Request = std::variant<PictureRequest, TextRequest, UsageError>;

// arguments: the program's own name first, as QCoreApplication::arguments()
// gives them. The German texts of Qt's parser need its translation loaded.
Request ParseRequest(const QStringList& arguments);

// The usage lines that follow a usage error.
QString UsageLines();

// What the option of a mode writes, for --help and the manual page.
QString OutputOptionText(const PictureMode& mode);
