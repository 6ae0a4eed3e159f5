#include "Application.h"

#include "cipher/CoreDumps.h"

#include <QIcon>
#include <QLibraryInfo>

namespace {

// MAINICON: the padlock of icon.svg at every size the build renders, so that
// the window system has sharp pictures at any scale.
QIcon MainIcon() {
    QIcon icon;
    for (int size : {KOLVANE_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

const QString ApplicationId = QStringLiteral(KOLVANE_APP_ID);

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Before the main window makes the key: a crash must not write it out.
    ForbidCoreDumps();
    setWindowIcon(MainIcon());
    // Lets the desktop match the windows to the installed entry and its icon.
    setDesktopFileName(ApplicationId);
    // Qt's own texts (the memos' context menus, the error box's button) in
    // German whatever the locale; without the file they stay English.
    if (QtTranslator.load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&QtTranslator);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // The last resort, not the mechanism: every handler of ours runs through
    // Dispatch, which shows what escapes it before Qt's frames are involved.
    // An exception that gets here has already been unwound through Qt's own
    // frames, which Qt does not promise to survive; an error box is still
    // better than the end of the program, which is what leaving here means.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException();
        return false;
    }
}
