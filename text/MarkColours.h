#pragma once

#include <QColor>

#include <array>

// The colours of the block marks, derived from the colours of a scheme, light
// or dark, without any widget: a tint for each set of equal blocks, the light
// on the block under the cursor, and a shade for every other block, so that
// two blocks side by side can be told apart. The text on every one of them
// keeps a contrast of at least ReadableContrast.

// The contrast of two colours as the Web Content Accessibility Guidelines
// (WCAG 2) define it, from 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// How far apart two colours look: their distance in the OKLab colour space,
// in which equal distances look about equally different. Black and white lie
// 1 apart; below about 0.02 most people see no difference.
double ColourDistance(const QColor& a, const QColor& b);

// The hex text's colour: black, as designed, on a light button face; the
// scheme's button text on a dark one, where black could hardly be read.
QColor HexTextColour(const QColor& buttonFace, const QColor& buttonText);

// A message that something failed, on a window of that background: a dark
// red on a light window, made lighter on a dark one until it is readable.
QColor WarningTextColour(const QColor& background);

// WCAG AA for text.
constexpr double ReadableContrast = 4.5;
// Sets of equal blocks up to this many get tints that differ from each
// other's; beyond them the tints repeat.
constexpr int DistinctTints = 12;
// The least distance between any two distinct tints, their shades included.
constexpr double DistinctDistance = 0.055;
// The least distance of the line between two blocks from every face it
// divides: about ten units of the CIE's colour difference.
constexpr double BoundaryDistance = 0.10;

class MarkColours {
public:
    // background is the face the marks lie on, text the colour the scheme
    // writes on it.
    MarkColours(const QColor& background, const QColor& text);

    // The text on every tint: the scheme's, where it stands out from the
    // background, else black or white.
    QColor Text() const { return text; }
    // The tint numbered tint (0, 1, ..., the same again after DistinctTints),
    // for a set of equal blocks. Numbers that follow each other get tints far
    // apart.
    QColor Tint(int tint) const;
    // The block under the cursor, in every scheme a bright amber that is
    // none of the tints; LightText is written on it.
    QColor Light() const { return light; }
    QColor LightText() const { return lightText; }
    // colour a little toward the text, for every other block; the text on
    // it keeps its contrast.
    QColor Shaded(const QColor& colour) const;
    // The text greyed: halfway to background, for a text that no longer
    // follows from what the window holds.
    QColor Faded(const QColor& background) const;
    // The thin line between two blocks: a grey on the text's side of every
    // face, tint and shade, at least BoundaryDistance from each.
    QColor Boundary() const { return boundary; }

private:
    QColor text;
    QColor boundary;
    QColor light;
    QColor lightText;
    std::array<QColor, DistinctTints> tints;
};
