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
// set of equal blocks (set, of blocks): 1 for those, 0 for the others, and
// with eachBlock 2 on each block's own edge. A picture pixel covers the
// screen pixels that the first screen pixel at or after its place begins
// (ScreenCoordinate), at least one, so that a block far smaller than a screen
// pixel still shows. A set of at most as many blocks as the screen has
// pixels is drawn block by block, the block except left out (it has a mark
// of its own); a larger one screen pixel by screen pixel, each looking at the
// picture pixels it covers until it finds one of the set, except among them,
// so that the picture is the same for every block of the set. A Grayscale8
// picture of screen size.
QImage CoveredBlocks(QSize picture, QSize screen, const PassBlocks& blocks, int set, qint64 except,
                     bool eachBlock);
// Whether CoveredBlocks draws a set of that many blocks whole, on a screen of
// that size: the same picture for each of its blocks.
bool CoversWholeSet(qint64 blocks, QSize screen, bool eachBlock);
