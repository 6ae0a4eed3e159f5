#pragma once

#include <QImage>

#include <cstdint>

// A square picture of noise, the same for the same seed: nothing in it
// compresses, and no two of its blocks are alike.
inline QImage NoisePicture(int side, std::uint32_t seed) {
    QImage noise(side, side, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = seed = seed * 1664525u + 1013904223u;
    }
    return noise;
}
