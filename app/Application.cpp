#include "Application.h"

#include <QIcon>
#include <QPixmap>

namespace {
#include "MAINICON.xpm"
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(QIcon(QPixmap(MAINICON)));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Qt's own frames are not built to be unwound; nothing may leave here.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException();
        return false;
    }
}
