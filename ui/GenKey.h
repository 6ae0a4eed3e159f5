#pragma once

#include "ui_GenKey.h"

#include <QDialog>

#include <cstdint>

class IDEAKey;
class QKeyEvent;

// Builds a new user key from the timing of 64 key presses, counting down on
// screen. Closing it early gives the generation up; the key's subkeys then
// stay those of the key in force before.
class TGenKeyForm : public QDialog, public Ui_TGenKeyForm {
    Q_OBJECT

public:
    // Begins the generation on key, which belongs to the caller.
    TGenKeyForm(QWidget* owner, IDEAKey* key);

    IDEAKey* Key; // not owned
    // The number Label2 shows, counting down from IDEAKey::KeyPresses, the
    // caption that GenKey.ui gives Label2.
    std::int32_t Remaining;

    // One key press that typed a character; the character plays no part.
    void FormKeyPress(QObject* Sender, QChar& Typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a screen reader reads of the dialog: its text and the count.
    void Describe();
};
