#pragma once

#include "BlockMarks.h"
#include "Picture.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "ui_Main.h"

#include <QPointer>
#include <QWidget>

// The program's window: the plaintext, its ciphertext in hex and the text
// deciphered again, under the key the window owns.
class TMainForm : public QWidget, public Ui_TMainForm {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* owner = nullptr);
    // Key goes first, wiping the key material, then the controls.
    ~TMainForm() override;

    IDEAKey Key;
    IDEAEngine Engine; // bound to Key

    // "IDEA starten": enciphers Memo1 into Memo2, deciphers it into Memo3.
    void Button1Click(QObject* Sender);
    // "Schlüssel generieren": a new key from 64 key presses.
    void Button2Click(QObject* Sender);
    // "Bild …": the picture window, which there is one of at a time; it
    // opens path when one is given.
    void Button3Click(QObject* Sender, const QString& path = {});
    TPictureForm* PictureForm() const { return pictureForm.data(); }

    // The longest plaintext in bytes that a pass or a paste takes;
    // MaxPlaintextBytes unless set lower.
    void SetPlaintextLimit(qsizetype bytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Memo1Changed(int position, int charsRemoved, int charsAdded);
    bool fittingMemo1 = false;
    qsizetype plaintextLimit = 0;
    BlockMarks Marks;                   // the blocks of the last pass, shown in the memos
    QPointer<TPictureForm> pictureForm; // while it is open
};

// The one main window, from its creation to the end of the program.
extern TMainForm* MainForm;
