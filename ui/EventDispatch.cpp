/*
 * Turns an exception that a handler let through into a German message and shows it in an error
 * box; Dispatch calls it while that exception is still being handled.
 */
#include "EventDispatch.h"

#include "cipher/XNoIDEAKey.h"
#include "cipher/XPlaintextTooLong.h"
#include "text/Codepage.h"
#include "text/Pass.h"

#include <QApplication>
#include <QMessageBox>

#include <cstring>

#include <exception>
#include <new>

namespace {

QString TooLong(unsigned long long limit) {
    return QStringLiteral("Klartext zu lang (h\u00F6chstens %1 Bytes)!").arg(limit);
}

} // namespace

void ShowException() noexcept {
    // Building the text or the box can throw too, and leaving a noexcept function that way would
    // end the program.
    try {
        QString message;
        try {
            // Throws the current exception again so that its type picks the text. The first
            // matching handler wins, so std::bad_alloc has to stand before its base
            // std::exception.
            throw;
        } catch (const std::bad_alloc&) {
            message = QStringLiteral("Nicht gen\u00FCgend Arbeitsspeicher.");
        } catch (const XTextTooLong& e) {
            message = TooLong(e.Limit());
        } catch (const XPlaintextTooLong&) {
            message = TooLong(XPlaintextTooLong::MaxBytes);
        } catch (const XNoIDEAKey&) {
            message = QStringLiteral("Kein IDEA-Schl\u00FCssel gesetzt!");
        } catch (const std::exception& e) {
            // Any other text is 8-bit Windows-1252, like all the program's.
            message = Windows1252Text(e.what(), std::strlen(e.what()));
        } catch (...) {
            message = QStringLiteral("Unbekannter Fehler.");
        }
        QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                              message);
    } catch (...) {
        // Nothing is left to report with; the program goes on.
    }
}
