#pragma once

#include "PicturePass.h"

#include <QString>

#include <cstddef>

// What the picture window says about a pass, in German, without any widget.

// The check line: whether every ciphertext deciphers to the picture, how
// many blocks occur more than once in each mode's ciphertext, and, for a
// picture with hardly any equal blocks, why the modes without a vector look
// like noise there too.
QString CheckLine(const PicturePass& pass);

// A block and its pixels: "Block 1 von 21.600 · Bytes 1–8 · Pixel (0, 0) und (1, 0)".
QString BlockAndPixels(const PicturePass& pass, qint64 block);

// A block's bytes in the groups of the hex memo: "0x00 0x80 …".
QString ByteGroups(const QByteArray& bytes);

// How many other blocks have the block's ciphertext in a mode:
// "15.169 andere Blöcke haben denselben ECB-Chiffretext (umrandet)."
QString EqualCipherBlocks(const PicturePass& pass, std::size_t mode, qint64 block);

// A pointed block in lines: where it is, its plaintext, and its ciphertext
// in each mode with the number of other blocks of the same ciphertext there.
QString PointedBlockLines(const PicturePass& pass, qint64 block);
// The lines of PointedBlockLines for a picture of modes modes.
int PointedBlockLineCount(std::size_t modes);
