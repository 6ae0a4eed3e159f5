#pragma once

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
