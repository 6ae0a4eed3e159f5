#pragma once

#include "BlockMap.h"

#include <QImage>
#include <QSize>

// A picture drawn at another size, each screen pixel the colour of one
// picture pixel: screen pixel s of n shows picture pixel s * m / n of m,
// rounded down. Enlarged, each picture pixel becomes a crisp rectangle;
// reduced, single pixels keep their colours, so that noise stays noise
// instead of averaging to grey, and the pointing finds what is drawn.
int PictureCoordinate(qint64 s, qint64 n, qint64 m);
// The first screen pixel of n that shows picture pixel p of m.
int ScreenCoordinate(qint64 p, qint64 n, qint64 m);
// A null image where the one of that size cannot be made.
QImage Sampled(const QImage& picture, QSize size);

// Which screen pixels of a picture drawn at screen size show a block of one
// set of equal blocks (set, of blocks), the block except not counted: 1 for
// those, 0 for the others, and with eachBlock 2 on each block's own edge.
// A picture pixel covers the screen pixels that the first screen pixel at
// or after its place begins (ScreenCoordinate), at least one, so that a
// block far smaller than a screen pixel still shows. Costs the set's blocks
// or the screen's pixels, whichever are fewer, not the picture's size; a
// Grayscale8 picture of screen size.
QImage CoveredBlocks(QSize picture, QSize screen, const PassBlocks& blocks, int set, qint64 except,
                     bool eachBlock);
