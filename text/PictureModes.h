#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

class IDEACipher;
class IDEAEngine;

// The initialisation vector of the modes that take one.
struct InitVector {
    std::uint8_t Bytes[8];
    bool operator==(const InitVector&) const = default;
};

// A mode in which IDEA enciphers a picture: one row of the table in
// PictureModes.cpp. The picture window builds its pictures' columns, its
// save menu and its check line from the table, the command line its
// options, and the manual page its list; a new mode is a row there and its
// engine functions in cipher/IDEAEngine.
struct PictureMode {
    // "ECB": the caption, the option --ecb, the file ecb.png.
    const char* Name;
    // What the mode does with the blocks and what that does to a picture,
    // in German: the help and the manual page say it.
    const char16_t* Explanation;
    // A vector goes in, and is written beside the picture as the PNG's text "IV".
    bool TakesVector;
    // The engine's functions of the mode. A mode without a vector ignores iv.
    void (*Encipher)(IDEAEngine& engine, const char* plaintext, IDEACipher& cipher,
                     std::uint32_t length, const InitVector& iv);
    void (*Decipher)(IDEAEngine& engine, const IDEACipher& cipher, char*& plaintext,
                     const InitVector& iv);
};

std::span<const PictureMode> PictureModes();

// The mode's name in lower case: its option and its file's name.
QString ModeOption(const PictureMode& mode);
// "IDEA im ECB-Modus", the caption of its picture.
QString ModeCaption(const PictureMode& mode);
// The names of all modes as German lists them: "ECB, CBC und CTR".
QString ModeNames();
