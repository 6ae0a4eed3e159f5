#include "EventDispatch.h"

#include "text/Codepage.h"

#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <exception>
#include <new>

void ShowException() noexcept {
    try {
        QString message;
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // Its what() is the library's English.
            message = QStringLiteral("Nicht gen\u00FCgend Arbeitsspeicher.");
        } catch (const std::exception& e) {
            // The program's own messages are Windows-1252, like all its text.
            const char* what = e.what();
            message = Windows1252Text(what, std::strlen(what));
        } catch (...) {
            message = QStringLiteral("Unbekannter Fehler.");
        }
        QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                              message);
    } catch (...) {
        // Nothing is left to report with; the program goes on.
    }
}
