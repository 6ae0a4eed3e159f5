#include "Sampling.h"

#include <algorithm>
#include <vector>

int PictureCoordinate(qint64 s, qint64 n, qint64 m) {
    return static_cast<int>(std::min(s * m / n, m - 1));
}

int ScreenCoordinate(qint64 p, qint64 n, qint64 m) {
    return static_cast<int>((p * n + m - 1) / m);
}

QImage Sampled(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    const QImage source =
        picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    QImage sampled(size, source.format());
    if (source.isNull() || sampled.isNull())
        return {};
    std::vector<int> column(static_cast<std::size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        column[static_cast<std::size_t>(x)] = PictureCoordinate(x, size.width(), source.width());
    for (int y = 0; y < size.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(
            source.constScanLine(PictureCoordinate(y, size.height(), source.height())));
        auto* out = reinterpret_cast<quint32*>(sampled.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = in[column[static_cast<std::size_t>(x)]];
    }
    return sampled;
}
