#include "PictureView.h"

#include "Accessibility.h"
#include "text/Sampling.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// The pointed block in red and white, so that it shows on any colour; the
// blocks equal to it outlined and tinted in magenta, which few pictures have
// much of.
const QColor PointedColor(0xE0, 0x00, 0x00);
const QColor OutlineColor(0xFF, 0x00, 0xFF);
// A mark is never drawn smaller than this, however small the picture is.
constexpr int SmallestMark = 9;
// From this many screen pixels a picture pixel up, every block gets its own
// outline; below, the outline goes around the area they cover.
constexpr double OutlineScale = 5.0;

QPixmap Scaled(const QImage& image, QSize size) {
    return QPixmap::fromImage(Sampled(image, size));
}

} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    InstallAccessibleInterfaces();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PictureView::SetPicture(const QImage& newPicture) {
    picture = newPicture;
    scaled = {};
    pointer = {-1, -1};
    SetMarks({}, nullptr);
}

void PictureView::SetMarks(const std::vector<QRect>& pointed, Outline others, qint64 same) {
    pointedMark = pointed;
    outline = std::move(others);
    if (same < 0 || same != sameOutline)
        outlined = {};
    sameOutline = same;
    update();
}

void PictureView::SetNote(const QString& text) {
    const bool had = !note.isEmpty();
    note = text;
    update();
    // The note is the picture's last child to a screen reader.
    if (had && !note.isEmpty() && QAccessible::isActive()) {
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(this);
        if (QAccessibleInterface* line =
                picture ? picture->child(picture->childCount() - 1) : nullptr) {
            QAccessibleEvent renamed(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
    }
}

QRect PictureView::PictureRect() const {
    if (picture.isNull())
        return {};
    const int noteHeight = note.isEmpty() ? 0 : fontMetrics().height() + 4;
    const QSize room(width(), std::max(1, height() - noteHeight));
    const QSize size = picture.size().scaled(room, Qt::KeepAspectRatio);
    return {QPoint((width() - size.width()) / 2, 0), size};
}

QRect PictureView::NoteRect() const {
    const QRect r = PictureRect();
    if (note.isEmpty() || r.isEmpty())
        return {};
    return QRect(0, r.bottom() + 3, width(), fontMetrics().height());
}

QPoint PictureView::PixelAt(QPoint position) const {
    const QRect r = PictureRect();
    if (!r.contains(position))
        return {-1, -1};
    return {PictureCoordinate(position.x() - r.x(), r.width(), picture.width()),
            PictureCoordinate(position.y() - r.y(), r.height(), picture.height())};
}

QRect PictureView::OnScreen(const QRect& pixels, const QRect& where) const {
    const auto at = [&](int x, int y) {
        return QPoint(where.x() + ScreenCoordinate(x, where.width(), picture.width()),
                      where.y() + ScreenCoordinate(y, where.height(), picture.height()));
    };
    // A pixel smaller than a screen pixel still gets one.
    const QPoint first = at(pixels.left(), pixels.top());
    const QPoint end = at(pixels.right() + 1, pixels.bottom() + 1);
    return QRect(first, QSize(std::max(1, end.x() - first.x()), std::max(1, end.y() - first.y())));
}

QPoint PictureView::PositionOf(QPoint pixel) const {
    return OnScreen(QRect(pixel, QSize(1, 1)), PictureRect()).center();
}

void PictureView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect r = PictureRect();
    if (r.isEmpty())
        return;
    if (scaled.size() != r.size())
        scaled = Scaled(picture, r.size());
    painter.drawPixmap(r.topLeft(), scaled);

    if (outline) {
        if (outlined.size() != r.size())
            outlined = QPixmap::fromImage(OutlinedBlocks(r));
        painter.drawPixmap(r.topLeft(), outlined);
    }

    for (const QRect& block : pointedMark) {
        QRect mark = OnScreen(block, r);
        const int growX = std::max(0, (SmallestMark - mark.width()) / 2 + 1);
        const int growY = std::max(0, (SmallestMark - mark.height()) / 2 + 1);
        mark.adjust(-growX, -growY, growX, growY);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawRect(mark);
        painter.setPen(QPen(PointedColor, 1));
        painter.drawRect(mark);
    }

    if (!note.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(NoteRect(), Qt::AlignHCenter | Qt::AlignTop, note);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(-2, -2, 1, 1).intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

QImage PictureView::OutlinedBlocks(QRect where) const {
    // Which screen pixels the blocks cover, each block at least one.
    const int w = where.width();
    const int h = where.height();
    const QImage covered = outline(where.size(), double(w) / picture.width() >= OutlineScale);
    if (covered.size() != where.size())
        return {};
    // Tinted inside; the edge of what the blocks cover drawn solid, so that
    // even blocks smaller than a screen pixel show their outline.
    QColor tint = OutlineColor;
    tint.setAlpha(90);
    const QRgb inside = tint.rgba64().premultiplied().toArgb32();
    const QRgb edge = OutlineColor.rgba();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && covered.constScanLine(y)[x] == 1;
    };
    for (int y = 0; y < h; ++y) {
        const uchar* line = covered.constScanLine(y);
        auto* pixels = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (line[x] == 0)
                continue;
            const bool border =
                line[x] == 2 || !at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1);
            pixels[x] = border ? edge : inside;
        }
    }
    return out;
}

void PictureView::Point(QPoint pixel) {
    if (pixel == pointer)
        return;
    pointer = pixel;
    emit Pointed(pixel);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    Point(PixelAt(event->position().toPoint()));
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    Point(PixelAt(event->position().toPoint()));
}

void PictureView::leaveEvent(QEvent* /*event*/) {
    // The keyboard's pointer stays while the view has the focus.
    if (!hasFocus())
        Point({-1, -1});
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    if (picture.isNull())
        return QWidget::keyPressEvent(event);
    QPoint step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = {-2, 0};
        break; // a block is two pixels
    case Qt::Key_Right:
        step = {2, 0};
        break;
    case Qt::Key_Up:
        step = {0, -1};
        break;
    case Qt::Key_Down:
        step = {0, 1};
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    QPoint next = pointer.x() < 0 ? QPoint(0, 0) : pointer + step;
    next.setX(std::clamp(next.x(), 0, picture.width() - 1));
    next.setY(std::clamp(next.y(), 0, picture.height() - 1));
    Point(next);
}
