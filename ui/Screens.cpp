/*
 * Works on the window's frame, not only its contents: a frame that already fits ends the work,
 * otherwise the size is settled before the position, which depends on it.
 */
#include "Screens.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

void KeepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Until the window manager has framed the window, its frame is a guess:
    // a title bar and thin borders.
    QRect frame = window->frameGeometry();
    if (frame == window->geometry()) {
        const int border = 4;
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border;
        frame = window->geometry().adjusted(-border, -title, border, border);
    }
    if (available.contains(frame))
        return;
    // move() places the frame.
    const QRect inside = window->geometry();
    // Both right() and bottom() are inclusive, so the differences are exact: with the guessed
    // frame, left, right and bottom are 4.
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                           frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const QSize room = available.size().shrunkBy(margins);
    // The minimum size wins over the room, so the window can still be too large here.
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QSize outer = window->size().grownBy(margins);
    // For a screen 0 to 1919 and an outer width of 808, x may reach 1112. The max() keeps clamp's
    // bounds in order when the window is too wide, which then starts at the left edge.
    window->move(std::clamp(frame.x(), available.left(),
                            std::max(available.left(), available.right() + 1 - outer.width())),
                 std::clamp(frame.y(), available.top(),
                            std::max(available.top(), available.bottom() + 1 - outer.height())));
}
