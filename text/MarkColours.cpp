#include "MarkColours.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A colour in OKLab: lightness L from 0 (black) to 1 (white), a and b the
// green-red and blue-yellow axes.
struct Lab {
    double L, a, b;
};

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Encoded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

// The OKLab matrices, from linear sRGB and back.
Lab ToLab(const QColor& c) {
    const double r = Linear(c.redF()), g = Linear(c.greenF()), b = Linear(c.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

struct LinearRgb {
    double r, g, b;
    bool InGamut() const {
        constexpr double e = 1e-9;
        return r >= -e && r <= 1 + e && g >= -e && g <= 1 + e && b >= -e && b <= 1 + e;
    }
};

LinearRgb ToLinear(const Lab& c) {
    const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

QColor FromLab(const Lab& c) {
    const LinearRgb rgb = ToLinear(c);
    const auto channel = [](double v) { return Encoded(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(static_cast<float>(channel(rgb.r)), static_cast<float>(channel(rgb.g)),
                            static_cast<float>(channel(rgb.b)))
        .toRgb();
}

// The colour of lightness L, hue angle hue (radians) and chroma up to
// chroma, or as much of it as sRGB can show at that lightness and hue.
QColor Chromatic(double L, double hue, double chroma) {
    double lo = 0, hi = chroma;
    const auto at = [&](double c) { return Lab{L, c * std::cos(hue), c * std::sin(hue)}; };
    if (!ToLinear(at(hi)).InGamut()) {
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            (ToLinear(at(mid)).InGamut() ? lo : hi) = mid;
        }
        hi = lo;
    }
    return FromLab(at(hi));
}

// colour at lightness L, its hue kept and its chroma as far as sRGB allows.
QColor WithLightness(const QColor& colour, double L) {
    const Lab c = ToLab(colour);
    return Chromatic(std::clamp(L, 0.0, 1.0), std::atan2(c.b, c.a), std::hypot(c.a, c.b));
}

constexpr double Degree = std::numbers::pi / 180;
// Every other block: this much of OKLab lightness toward the text.
constexpr double ShadeStep = 0.045;
// The two lightness levels of the tints lie this far apart, neighbouring
// hues on different levels; pale tints lie this far below the background.
constexpr double LevelGap = 0.10;
constexpr double BackgroundGap = 0.08;
constexpr double TintChroma = 0.08;

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

double ColourDistance(const QColor& a, const QColor& b) {
    const Lab x = ToLab(a), y = ToLab(b);
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) +
                     (x.b - y.b) * (x.b - y.b));
}

MarkColours::MarkColours(const QColor& background, const QColor& schemeText) {
    const QColor black(Qt::black), white(Qt::white);
    text = ContrastRatio(schemeText, background) >= ReadableContrast ? schemeText.toRgb()
           : ContrastRatio(black, background) >= ContrastRatio(white, background) ? black
                                                                                  : white;
    // A highlighter's amber, bright in light and dark schemes alike.
    light = Chromatic(0.80, 70 * Degree, 0.2);
    lightText = ContrastRatio(black, light) >= ContrastRatio(white, light) ? black : white;

    // The tints lie on the background's side of the text. Under dark text
    // they are pale, a little darker than the background; under light text
    // as light as the contrast allows, so that they keep their colour.
    const bool darkText = Luminance(text) < Luminance(background);
    double upperL;
    if (darkText) {
        upperL = std::min(ToLab(background).L - BackgroundGap, 0.89);
    } else {
        // The lightness of the grey on which the text has the contrast
        // asked, with a margin for the hue, less the shade.
        const double darkest = (Luminance(text) + 0.05) / (ReadableContrast * 1.1) - 0.05;
        upperL = std::cbrt(std::max(darkest, 0.0)) - ShadeStep;
    }
    const double lowerL = upperL - LevelGap;
    const double awayFromText = darkText ? 0.01 : -0.01;
    for (int k = 0; k < DistinctTints; ++k) {
        // Evenly spaced hues, every other one on the lower level.
        const double hue = (25 + k * 360.0 / DistinctTints) * Degree;
        double L = k % 2 == 0 ? upperL : lowerL;
        QColor tint = Chromatic(L, hue, TintChroma);
        // Moved away from the text until the text stands out from its shade
        // as well, in a scheme whose own text hardly stands out.
        while (ContrastRatio(text, Shaded(tint)) < ReadableContrast && L > 0 && L < 1) {
            L += awayFromText;
            tint = Chromatic(L, hue, TintChroma);
        }
        tints[static_cast<std::size_t>(k)] = tint;
    }

    // The boundary: a grey beyond the faces a block can have, the light
    // aside, on the text's side, as near them as still stands out from each.
    // Between the background and the tints it would stand out in OKLab but
    // hardly to the eye where the background is black.
    std::vector<QColor> faces{background, Shaded(background)};
    for (const QColor& tint : tints) {
        faces.push_back(tint);
        faces.push_back(Shaded(tint));
    }
    const double textL = ToLab(text).L;
    const double toText = textL > ToLab(background).L ? 0.005 : -0.005;
    double L = ToLab(background).L;
    for (const QColor& face : faces)
        L = toText > 0 ? std::max(L, ToLab(face).L) : std::min(L, ToLab(face).L);
    faces.push_back(light);
    faces.push_back(Shaded(light));
    const auto apart = [&faces](const QColor& line) {
        return std::all_of(faces.begin(), faces.end(), [&line](const QColor& face) {
            return ColourDistance(line, face) >= BoundaryDistance;
        });
    };
    boundary = FromLab({L, 0, 0});
    while (!apart(boundary) && (toText > 0 ? L < textL : L > textL)) {
        L += toText;
        boundary = FromLab({L, 0, 0});
    }
}

QColor MarkColours::Tint(int tint) const {
    // Five hue steps of twelve from one number to the next: 150 degrees apart.
    const int k = (tint % DistinctTints) * 5 % DistinctTints;
    return tints[static_cast<std::size_t>(k)];
}

QColor MarkColours::Shaded(const QColor& colour) const {
    const double L = ToLab(colour).L;
    return WithLightness(colour, L + (ToLab(text).L > L ? ShadeStep : -ShadeStep));
}

QColor MarkColours::Faded(const QColor& background) const {
    return WithLightness(text, (ToLab(text).L + ToLab(background).L) / 2);
}

QColor HexTextColour(const QColor& buttonFace, const QColor& buttonText) {
    const QColor black(Qt::black);
    return ContrastRatio(black, buttonFace) >= ReadableContrast ? black : buttonText.toRgb();
}

QColor WarningTextColour(const QColor& background) {
    QColor red(0xB0, 0x00, 0x00);
    const double step = ToLab(background).L < ToLab(red).L ? 0.02 : -0.02;
    for (double L = ToLab(red).L;
         ContrastRatio(red, background) < ReadableContrast && L > 0 && L < 1; L += step)
        red = WithLightness(QColor(0xB0, 0x00, 0x00), L);
    return red;
}
