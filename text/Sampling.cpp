#include "Sampling.h"

#include "Cores.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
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

namespace {

// Below this many blocks a thread costs more than it saves.
constexpr qint64 MinBlocksAThread = 1 << 20;

// work(from, to) over [0, n) in parts of about equal size, each on a thread
// of its own but the last, which this thread takes; where no thread can be
// started, this thread does the rest.
template <class Work> void InParts(int n, int parts, const Work& work) {
    std::vector<std::jthread> threads;
    int from = 0;
    for (int i = 1; i < parts; ++i) {
        const int to = static_cast<int>(qint64{n} * i / parts);
        try {
            threads.emplace_back([&work, from, to] { work(from, to); });
        } catch (const std::system_error&) {
            break;
        }
        from = to;
    }
    work(from, n);
}

// Along one axis of n screen pixels showing m picture pixels: picture pixel
// p covers the screen pixels [First(p), End(p)), at least one, the last
// picture pixels of a reduced picture the last screen pixel.
struct Axis {
    qint64 n, m;
    qint64 First(qint64 p) const { return std::min(qint64{ScreenCoordinate(p, n, m)}, n - 1); }
    qint64 End(qint64 p) const {
        return std::max(First(p) + 1, std::min(qint64{ScreenCoordinate(p + 1, n, m)}, n));
    }
};

} // namespace

bool CoversWholeSet(qint64 blocks, QSize screen, bool eachBlock) {
    return !eachBlock && blocks > qint64{screen.width()} * screen.height();
}

QImage CoveredBlocks(QSize picture, QSize screen, const PassBlocks& blocks, int set, qint64 except,
                     bool eachBlock) {
    QImage covered(screen, QImage::Format_Grayscale8);
    if (covered.isNull())
        return covered;
    covered.fill(0);
    if (set < 0 || picture.isEmpty() || screen.isEmpty())
        return covered;
    const qint64 width = picture.width();
    const qint64 pixels = width * picture.height();
    const Axis across{screen.width(), width};
    const Axis down{screen.height(), picture.height()};
    const auto fill = [&](qint64 x0, qint64 x1, qint64 y, bool edged) {
        const qint64 left = across.First(x0), right = across.End(x1);
        const qint64 top = down.First(y), bottom = down.End(y);
        for (qint64 sy = top; sy < bottom; ++sy) {
            uchar* line = covered.scanLine(static_cast<int>(sy));
            const bool rim = edged && (sy == top || sy == bottom - 1);
            for (qint64 sx = left; sx < right; ++sx)
                line[sx] = rim || (edged && (sx == left || sx == right - 1))
                               ? 2
                               : std::max<uchar>(line[sx], 1);
        }
    };
    if (!CoversWholeSet(blocks.SetSize(set), screen, eachBlock)) {
        // Block by block: each block's pixels, a row at a time.
        for (const std::uint32_t* b = blocks.SetBegin(set); b != blocks.SetEnd(set); ++b) {
            if (*b == except)
                continue;
            const qint64 first = qint64{*b} * 2, last = std::min(first + 1, pixels - 1);
            if (first / width == last / width) {
                fill(first % width, last % width, first / width, eachBlock);
            } else {
                fill(first % width, first % width, first / width, eachBlock);
                fill(last % width, last % width, last / width, eachBlock);
            }
        }
        return covered;
    }
    // Screen pixel by screen pixel: whether any picture pixel it covers is
    // in a block of the set; where many blocks are, one is soon found.
    const auto inverse = [](const Axis& axis) {
        std::vector<std::pair<qint64, qint64>> range(static_cast<std::size_t>(axis.n), {-1, -1});
        for (qint64 p = 0; p < axis.m; ++p)
            for (qint64 s = axis.First(p); s < axis.End(p); ++s) {
                auto& [lo, hi] = range[static_cast<std::size_t>(s)];
                if (lo < 0)
                    lo = p;
                hi = p + 1;
            }
        return range;
    };
    const auto columns = inverse(across), rows = inverse(down);
    const std::span<const int> sets = blocks.Sets();
    // Whether blocks [first, end) hold one of the set: all of them compared,
    // which the compiler does many at a time.
    const auto inSet = [&](qint64 first, qint64 end) {
        bool found = false;
        for (qint64 b = first; b < end; ++b)
            found |= sets[static_cast<std::size_t>(b)] == set;
        return found;
    };
    // Taken once here: QImage's scanLine() is not for several threads.
    uchar* const bits = covered.bits();
    const qsizetype stride = covered.bytesPerLine();
    const auto screenRows = [&](int from, int to) {
        for (int sy = from; sy < to; ++sy) {
            const auto [y0, y1] = rows[static_cast<std::size_t>(sy)];
            uchar* line = bits + sy * stride;
            for (int sx = 0; sx < screen.width(); ++sx) {
                const auto [x0, x1] = columns[static_cast<std::size_t>(sx)];
                bool found = false;
                // The blocks of each row's pixels under the screen pixel.
                for (qint64 y = y0; y < y1 && !found && y0 >= 0 && x0 >= 0; ++y)
                    found = inSet((y * width + x0) / 2, (y * width + x1 - 1) / 2 + 1);
                line[sx] = found;
            }
        }
    };
    // A large picture's scan reads every block's set (128 MiB at 8192 x
    // 8192): the screen's rows shared among the cores, so that pointing at
    // another set answers within a frame.
    const qint64 blocksToRead = pixels / 2;
    const unsigned cores = UsableCores();
    const int parts = static_cast<int>(
        std::min<qint64>({cores, blocksToRead / MinBlocksAThread + 1, screen.height()}));
    InParts(screen.height(), parts, screenRows);
    return covered;
}
