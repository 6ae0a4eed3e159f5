#include "Application.h"

#include "cipher/CoreDumps.h"

#include <QIcon>
#include <QLibraryInfo>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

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
    // German whatever the locale.
    InstallGermanQtTexts(QtTranslator);
}

bool InstallGermanQtTexts(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_de"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&translator);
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

namespace {

// What Qt says while it looks for a display, held back until it is clear
// whether there is one.
struct HeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler qtHandler = nullptr;

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt found no platform to show windows on and would abort.
        const QByteArray message =
            QStringLiteral("kolvane: Keine grafische Anzeige gefunden: DISPLAY ist nicht gesetzt "
                           "oder die Anzeige ist nicht erreichbar. Das Fenster braucht eine; die "
                           "Bilder lassen sich ohne schreiben: kolvane --bild EINGABE --ecb "
                           "AUSGABE.png (mehr mit kolvane --help).\n")
                .toLocal8Bit();
        std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.qpa"))
        heldMessages.push_back({type, category, text});
    else
        qtHandler(type, context, text);
}

} // namespace

std::unique_ptr<TApplication> StartApplication(int& argc, char** argv) {
    qtHandler = qInstallMessageHandler(WhileStarting);
    auto application = std::make_unique<TApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& held : std::exchange(heldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.Category.constData());
        qtHandler(held.Type, context, held.Text);
    }
    return application;
}
