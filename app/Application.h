#pragma once

#include "ui/ApplicationTitle.h"
#include "ui/EventDispatch.h"

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <memory>

// The reverse-DNS name of the installed desktop entry, icon and AppStream file.
extern const QString ApplicationId;

// The application object. Event handlers run through Dispatch, which shows
// what escapes them in an error box; the event loop goes on.
class TApplication : public QApplication {
public:
    // Loads the icon MAINICON for the program and its windows, names the
    // desktop entry they belong to and puts Qt's own texts into German.
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QTranslator QtTranslator;
};

// Loads Qt's own texts in German into translator and installs it; without
// Qt's translation, which the program can do without, they stay English.
bool InstallGermanQtTexts(QTranslator& translator);

// The application object, or, when Qt finds no display to show windows on,
// a German message on stderr and the end of the program with status 1.
std::unique_ptr<TApplication> StartApplication(int& argc, char** argv);

// Sets the title, creates the main window into mainForm, runs the event loop
// until the window is closed and destroys the window. A failure on the way is
// shown in one error box; the exit code is 0 either way.
template <class Form> int RunApplication(TApplication& application, Form*& mainForm) noexcept {
    std::unique_ptr<Form> window;
    try {
        // The name, not the display name: Qt would append a display name to
        // every window title.
        application.setApplicationName(ApplicationTitle);
        window = std::make_unique<Form>();
        mainForm = window.get();
        mainForm->show();
        application.exec();
    } catch (...) {
        ShowException();
    }
    mainForm = nullptr;
    return 0;
}
