#include "Application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>

namespace {
#include "MAINICON.xpm"
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(QIcon(QPixmap(MAINICON)));
    // Qt's own texts (the memos' context menus, the error box's button) in
    // German whatever the locale; without the file they stay English.
    if (QtTranslator.load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&QtTranslator);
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
