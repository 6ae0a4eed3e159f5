#pragma once

#include "BlockMarks.h"
#include "KeySearch.h"
#include "Picture.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"
#include "ui_Main.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class THelpForm;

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

    // The help window, beside this one; F1 and the memos' context menus,
    // and the picture window's "Hilfe" at the section of that anchor.
    void ShowHelp(const QString& section = {});
    // "Schlüssel suchen", on the pair of the last pass; Ctrl+F and Memo2's
    // context menu.
    void ShowKeySearch();
    TKeySearchForm* KeySearchForm() const { return keySearchForm.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A close during a pass waits for its end.
    void closeEvent(QCloseEvent* event) override;

private:
    // A memo's context menu offers the help.
    void AddHelpTo(QMenu* menu);
    // The notice and the buttons' tooltips after a change of key.
    void ShowKeyState();
    // The colours of the scheme in force, for the memos and the legend.
    void ApplyScheme();
    // The help's legend in those colours.
    void ShowLegend();
    QPointer<THelpForm> helpForm;
    bool placed = false;
    QString draggedPicture; // the picture file of the drag in progress, or empty
    qsizetype plaintextLimit = 0;
    BlockMarks Marks;                   // the blocks of the last pass, shown in the memos
    QPointer<TPictureForm> pictureForm; // while it is open
    class PassGuard;
    bool passRunning = false;
    bool closeAfterPass = false;
    QPointer<TKeySearchForm> keySearchForm;
};

// The one main window, from its creation to the end of the program.
extern TMainForm* MainForm;
