#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

// One picture, scaled to fit and centred, each screen pixel the colour of one
// picture pixel, so that single pixels stay crisp and noise stays noise.
// Over it a mark around the pointed block, given in the picture's pixels,
// and outlines of other blocks. Tells which pixel the mouse, or the arrow
// keys, point at.
class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture; }
    // Which screen pixels show blocks to outline, at the size the picture is
    // drawn: 1 inside, 2 on a block's own edge, as CoveredBlocks gives them;
    // eachBlock where the picture is large enough for every block's edge.
    using Outline = std::function<QImage(QSize screen, bool eachBlock)>;
    // The pointed block's pixels, and the blocks to outline; empty for none.
    // The outline is asked for when the picture is drawn at a new size.
    // same: where not negative, the outline is the one of the marks before
    // with the same number, which the view keeps as it has drawn it.
    void SetMarks(const std::vector<QRect>& pointed, Outline others, qint64 same = -1);

    // A line of text under the picture.
    void SetNote(const QString& text);
    const QString& Note() const { return note; }
    // Where the note is drawn, in the widget's coordinates.
    QRect NoteRect() const;

    // Where the picture is drawn, in the widget's coordinates: at the top,
    // the note's line under it.
    QRect PictureRect() const;
    // The picture's pixel at a point of the widget, or (-1, -1).
    QPoint PixelAt(QPoint position) const;
    // The centre of a pixel in the widget's coordinates.
    QPoint PositionOf(QPoint pixel) const;

    QSize sizeHint() const override { return {320, 240}; }
    QSize minimumSizeHint() const override { return {64, 48}; }

signals:
    // A pixel of the picture, or (-1, -1) when the pointer left it.
    void Pointed(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Point(QPoint pixel);
    // The screen pixels that show the picture's pixels, the picture drawn at
    // where (PictureRect()).
    QRect OnScreen(const QRect& pixels, const QRect& where) const;
    QImage OutlinedBlocks(QRect where) const;

    QImage picture;
    QPixmap scaled;   // picture at the size last drawn
    QPixmap outlined; // the outlined blocks at the size last drawn
    std::vector<QRect> pointedMark;
    Outline outline;
    qint64 sameOutline = -1;
    QPoint pointer{-1, -1};
    QString note;
};
