#pragma once

#include "cipher/IDEACipher.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class IDEAEngine;
class QIODevice;

// A picture enciphered as bytes, without any widget. The picture in
// RGBA8888, its rows from the top, R G B A for each pixel and no padding, is
// the plaintext; every 8-byte block is two pixels, and a last block of one
// pixel is filled up with zero bytes, which no picture shows. A ciphertext is
// shown as a picture of the same size whose R, G and B are the ciphertext
// bytes at those places and whose A is 255.

// A number as German texts write it: 1.234.567.
QString GermanNumber(qint64 n);

// The largest picture taken: 8192 x 8192 pixels (64 Mi pixels, 256 MiB of RGBA).
constexpr qint64 MaxPicturePixels = qint64{8192} * 8192;

// The initialisation vector of CBC.
struct CBCVector {
    std::uint8_t Bytes[8];
    bool operator==(const CBCVector&) const = default;
};

// Eight bytes from the system's random source.
CBCVector RandomVector();
// The vector as 16 upper-case hex digits.
QString VectorHex(const CBCVector& iv);
// Exactly 2n hex digits, either case, into n bytes; false for anything else,
// and bytes unchanged.
bool BytesFromHex(const QString& hex, std::uint8_t* bytes, qsizetype n);

// The picture's bytes as plaintext.
QByteArray PictureBytes(const QImage& picture);
// The picture of the first width x height x 4 bytes of a ciphertext.
QImage CipherPicture(const std::uint8_t* bytes, QSize size);

// A picture read from a file or device, or the German message why none was.
struct LoadedPicture {
    QImage Picture; // RGBA8888; null when Error says why
    QString Error;
};
// Any format Qt's image plugins read. A picture whose header claims more
// than maxPixels is refused before it is decoded.
LoadedPicture LoadPicture(QIODevice* device, qint64 maxPixels = MaxPicturePixels);
LoadedPicture LoadPictureFile(const QString& path, qint64 maxPixels = MaxPicturePixels);

// Writes picture as PNG to path, whole or not at all (no partial file is
// left), the vector, when given, in a text chunk named "IV". Returns the
// German message why it failed, or an empty string.
QString SavePicturePng(const QImage& picture, const QString& path, const CBCVector* iv = nullptr);

// The pictures drawn by the program itself, for a first look.
struct SamplePicture {
    QString Name;
    QImage Picture;
};
std::vector<SamplePicture> SamplePictures();

// One picture through IDEA in ECB and in CBC under the engine's key.
class PicturePass {
public:
    PicturePass(IDEAEngine& engine, const QImage& picture, const CBCVector& iv);
    PicturePass(const PicturePass&) = delete;
    PicturePass& operator=(const PicturePass&) = delete;

    const QImage& Original() const { return original; }
    const QImage& ECBPicture() const { return ecbPicture; }
    const QImage& CBCPicture() const { return cbcPicture; }
    const CBCVector& Vector() const { return iv; }
    // Whether both ciphertexts, deciphered, gave the plaintext byte for byte.
    bool Verified() const { return verified; }

    qint64 Blocks() const { return ecb.Len / 8; }
    // The block that holds the pixel, or -1 outside the picture.
    qint64 BlockAt(QPoint pixel) const;
    // The pixels of a block: one or two, row by row; two on different rows
    // when the picture's width is odd.
    std::vector<QPoint> PixelsOf(qint64 block) const;
    // The 8 bytes of a block of the plaintext (zero-filled), ECB and CBC.
    QByteArray PlainBlock(qint64 block) const;
    QByteArray ECBBlock(qint64 block) const;
    QByteArray CBCBlock(qint64 block) const;
    // The blocks whose ECB ciphertext equals that of block, block itself among them.
    std::vector<qint64> EqualECBBlocks(qint64 block) const;

private:
    QImage original;
    QByteArray plaintext;
    IDEACipher ecb, cbc;
    CBCVector iv;
    QImage ecbPicture, cbcPicture;
    bool verified = false;
};
