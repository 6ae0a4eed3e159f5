#pragma once

#include "BlockMap.h"
#include "cipher/IDEACipher.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <new>
#include <vector>

class IDEAEngine;

// A picture enciphered as bytes, without any widget. The picture in
// RGBA8888, its rows from the top, R G B A for each pixel and no padding, is
// the plaintext; every 8-byte block is two pixels, and a last block of one
// pixel is filled up with zero bytes, which no picture shows. A ciphertext is
// shown as a picture of the same size whose R, G and B are the ciphertext
// bytes at those places and whose A is 255.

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

// Memory ran out for a picture of Size pixels.
class XNoMemoryForPicture : public std::bad_alloc {
public:
    explicit XNoMemoryForPicture(QSize size) : Size(size) {}
    QSize Size;
};
// "Nicht genügend Arbeitsspeicher für ein Bild von 8.192 × 8.192 Pixeln."
QString NoMemoryText(QSize size);

// A picture of that size and format whose allocation is checked: throws
// std::bad_alloc where Qt would give a null image.
QImage NewPicture(QSize size, QImage::Format format);
// The picture in RGBA8888, converted a few rows at a time on this thread:
// Qt's own conversion of a large picture waits for threads of its pool,
// which it may fail to start when memory is short. Throws std::bad_alloc.
QImage RGBAPicture(const QImage& picture);

// The picture's bytes as plaintext.
QByteArray PictureBytes(const QImage& picture);
// The picture of the first width x height x 4 bytes of a ciphertext.
QImage CipherPicture(const std::uint8_t* bytes, QSize size);

// The pictures drawn by the program itself, for a first look.
struct SamplePicture {
    QString Name;
    QImage Picture;
};
std::vector<SamplePicture> SamplePictures();

// One picture through IDEA in ECB and in CBC under the engine's key, the two
// side by side where a second thread can be had. Throws XNoMemoryForPicture
// when memory runs out on the way.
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
    QImage original;      // RGBA8888, its rows without gaps
    QByteArray plaintext; // the bytes of original, not a copy
    IDEACipher ecb, cbc;
    CBCVector iv;
    QImage ecbPicture, cbcPicture;
    bool verified = false;
};
