#include "GenKey.h"

#include "Accelerators.h"
#include "EventDispatch.h"
#include "cipher/IDEAKey.h"
#include "text/Fonts.h"
#include "text/KeyFacts.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

TGenKeyForm::TGenKeyForm(QWidget* owner, IDEAKey* key)
    : QDialog(owner), Key(key), Remaining(IDEAKey::KeyPresses) {
    SubstituteWindowsFonts();
    setupUi(this);
    // A fixed-size dialog with a close button only; a .ui file cannot say so.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // No control takes the focus: the dialog has it, and a screen reader
    // hears the count as the dialog's description, which changes with it.
    setFocusPolicy(Qt::StrongFocus);
    Describe();
    StopIgnoringHeldKeyRepeats();
    Key->BeginGeneration();
}

void TGenKeyForm::keyPressEvent(QKeyEvent* event) {
    // Every key press that types a character counts, Enter, Escape and
    // Backspace included, and none of them may close the dialog the way
    // QDialog's own handling would. Tab belongs to the focus, Alt to commands;
    // Delete types nothing, though X11 gives it the text DEL.
    const QString text = event->text();
    const bool typesCharacter = !text.isEmpty() && event->key() != Qt::Key_Tab &&
                                event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Delete &&
                                !TypesNothing(*event);
    if (!typesCharacter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Dispatch([&] {
        QChar typed = text.front();
        FormKeyPress(this, typed);
    });
    if (GenerationCompleted(*Key))
        IgnoreHeldKeyRepeats(event->key());
}

void TGenKeyForm::FormKeyPress(QObject* /*Sender*/, QChar& /*Typed*/) {
    if (Key->AddKeystroke()) {
        --Remaining;
        Label2->setText(QString::number(Remaining));
        Describe();
    } else {
        Key->EndGeneration();
        close();
    }
}

void TGenKeyForm::Describe() {
    setAccessibleDescription(
        QStringLiteral("%1 Noch %2 Tastendr\u00FCcke.").arg(Label1->text()).arg(Remaining));
}

void TGenKeyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

void TGenKeyForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Window managers that offer to minimize any dialog (openbox) hide the
    // main window with it, and without a task bar nothing brings either
    // back while the dialog waits for its key presses: both come back at once.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QTimer::singleShot(0, this, [this] {
            for (QWidget* window :
                 {parentWidget() ? parentWidget()->window() : nullptr, static_cast<QWidget*>(this)})
                if (window && window->isMinimized())
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            activateWindow();
        });
    }
}
