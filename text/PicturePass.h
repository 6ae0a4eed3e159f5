#pragma once

#include "BlockMap.h"
#include "PictureModes.h"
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
// pixel is filled up with zero bytes where the mode fills, which no picture
// shows. A ciphertext is shown as a picture of the same size whose R, G and
// B are the ciphertext bytes at those places and whose A is 255.

// The largest picture taken: 8192 x 8192 pixels (64 Mi pixels, 256 MiB of RGBA).
constexpr qint64 MaxPicturePixels = qint64{8192} * 8192;

// Eight bytes from the system's random source.
InitVector RandomVector();
// The vector as 16 upper-case hex digits.
QString VectorHex(const InitVector& iv);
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

// One picture through IDEA in the modes of PictureModes() under the engine's
// key, all modes side by side where threads can be had. Throws
// XNoMemoryForPicture when memory runs out on the way.
class PicturePass {
public:
    // What the window shows: every mode, and in every ciphertext the blocks
    // that occur more than once.
    PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& iv);
    // What the command line writes: the modes chosen (by their places in
    // PictureModes()), without grouping their blocks.
    PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& iv,
                const std::vector<bool>& chosen);
    PicturePass(const PicturePass&) = delete;
    PicturePass& operator=(const PicturePass&) = delete;

    const QImage& Original() const { return original; }
    const InitVector& Vector() const { return iv; }
    // Whether the mode was chosen.
    bool Has(std::size_t mode) const { return modes[mode].Chosen; }
    // The mode's ciphertext as a picture; null where the mode was not chosen.
    const QImage& Picture(std::size_t mode) const { return modes[mode].Picture; }
    // Whether every ciphertext, deciphered, gave the plaintext byte for byte.
    bool Verified() const;
    // The chosen modes whose ciphertext did not.
    std::vector<std::size_t> Failed() const;

    // The blocks of the plaintext, a last one of one pixel zero-filled.
    qint64 Blocks() const { return (plaintext.size() + 7) / 8; }
    // The block that holds the pixel, or -1 outside the picture.
    qint64 BlockAt(QPoint pixel) const;
    // The pixels of a block: one or two, row by row; two on different rows
    // when the picture's width is odd.
    std::vector<QPoint> PixelsOf(qint64 block) const;
    // The 8 bytes of a block of the plaintext, zero-filled.
    QByteArray PlainBlock(qint64 block) const;
    // The bytes of a block of the mode's ciphertext: 8, or fewer for the
    // last block of a mode without fill.
    QByteArray CipherBlock(std::size_t mode, qint64 block) const;

    // The equal blocks of the mode's ciphertext: empty for a pass without
    // grouping. A last block shorter than 8 bytes is none of them.
    const PassBlocks& EqualBlocks(std::size_t mode) const { return modes[mode].Equal; }
    // The set of equal blocks of the mode's ciphertext that block is in, or -1.
    int SetOf(std::size_t mode, qint64 block) const;

private:
    PicturePass(IDEAEngine& engine, const QImage& picture, const InitVector& iv,
                const std::vector<bool>& chosen, bool group);

    struct ModePass {
        bool Chosen = false;
        IDEACipher Cipher;
        QImage Picture;
        PassBlocks Equal;
        bool Back = false; // deciphered to the plaintext
    };
    QImage original;      // RGBA8888, its rows without gaps
    QByteArray plaintext; // the bytes of original, not a copy
    InitVector iv;
    std::vector<ModePass> modes; // one for each row of PictureModes()
};
