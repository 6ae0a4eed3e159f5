// The main window, TMainForm: its controls' connections and accelerators;
// the pass behind "IDEA starten" with its progress window; the key dialog, the
// notice and tooltip of the key in force; the marks' colours from the colour
// scheme; the help window and the picture window it opens, files dropped on
// it; and Memo1 kept to the code page as text arrives.
#include "Main.h"

#include "Accelerators.h"
#include "ApplicationTitle.h"
#include "EventDispatch.h"
#include "GenKey.h"
#include "Help.h"
#include "Memos.h"
#include "Picture.h"
#include "Screens.h"
#include "WaitCursor.h"
#include "text/Codepage.h"
#include "text/Fonts.h"
#include "text/KeyFacts.h"
#include "text/MarkColours.h"
#include "text/Pass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

TMainForm* MainForm = nullptr;

namespace {

// A progress window for a pass that takes longer than half a second: it
// appears at the first step after that, and each step draws the window anew.
class PassProgress {
public:
    explicit PassProgress(QWidget* owner) : owner(owner) { clock.start(); }
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;

    void Step(int done, const QString& label) {
        // What the user did meanwhile reaches the window, whose controls
        // are disabled; a close request waits for the end of the pass.
        QCoreApplication::processEvents();
        if (!dialog && clock.elapsed() < 500)
            return;
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(owner);
            dialog->setWindowTitle(QCoreApplication::applicationName());
            // Not modal: a window blocked by it would not even hear the
            // window manager's close; the window's controls are disabled.
            dialog->setWindowModality(Qt::NonModal);
            dialog->setCancelButton(nullptr);
            dialog->setRange(0, Steps);
            dialog->setMinimumDuration(0);
            dialog->setMinimumWidth(300);
            dialog->show();
            // Drawn only once the window system shows it, which takes a moment.
            QElapsedTimer shown;
            shown.start();
            while (!dialog->windowHandle()->isExposed() && shown.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        dialog->setLabelText(label);
        dialog->setValue(done);
        QCoreApplication::processEvents();
        dialog->repaint();
    }

    static constexpr int Steps = 4;

private:
    QWidget* owner;
    QElapsedTimer clock;
    std::unique_ptr<QProgressDialog> dialog;
};

const QString ZeroKeyNotice = QStringLiteral("Default-Schl\u00FCssel aktiv (Nullwerte)");

} // namespace

TMainForm::TMainForm(QWidget* owner) : QWidget(owner), Key(), Engine(&Key) {
    SubstituteWindowsFonts();
    setupUi(this);
    setWindowTitle(ApplicationTitle);
    // The hex text is plain Latin in a fixed-pitch font, so it looks the same
    // without text shaping, and lays out in about half the time.
    QFont hexFont = Memo2->font();
    hexFont.setStyleStrategy(QFont::PreferNoShaping);
    Memo2->setFont(hexFont);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button2Click(Button2); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button3Click(Button3); }); });
    // The marks hear of a change to Memo1 before Memo1 fits the new text to
    // the code page, which changes it again and moves the cursor: the marks
    // must not place themselves by the text that was there before.
    Marks.Attach(Memo1, Memo2, Memo3);
    ApplyScheme();
    Memo1->KeepToCodePage();
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3}) {
        // The layout inside sets the memo where it belongs; the style's own
        // margins for the caption and frame would push it 3 pixels further in.
        box->setContentsMargins(0, 0, 0, 0);
        box->installEventFilter(this);
    }
    for (QWidget* memo : std::initializer_list<QWidget*>{Memo1, Memo2, Memo3})
        memo->installEventFilter(this);

    const auto shifted = [this](const QString& caption, const std::function<void()>& action) {
        AddShiftedAccelerator(this, caption, action);
    };
    shifted(GroupBox1->title(), [this] { Memo1->setFocus(Qt::ShortcutFocusReason); });
    shifted(GroupBox2->title(), [this] { Memo2->setFocus(Qt::ShortcutFocusReason); });
    shifted(GroupBox3->title(), [this] { Memo3->setFocus(Qt::ShortcutFocusReason); });
    shifted(Button1->text(), [this] { Button1->animateClick(); });
    shifted(Button2->text(), [this] { Button2->animateClick(); });
    shifted(Button3->text(), [this] { Button3->animateClick(); });

    // A picture file dropped anywhere on the window opens the picture
    // window; the memos take dropped text as before.
    setAcceptDrops(true);
    installEventFilter(this);
    for (QAbstractScrollArea* memo :
         std::initializer_list<QAbstractScrollArea*>{Memo1, Memo2, Memo3})
        memo->viewport()->installEventFilter(this);

    // Explanations: F1, the memos' context menus, the tooltips.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { Dispatch([this] { ShowHelp(); }); });
    for (PlainMemo* memo : {Memo1, Memo3}) {
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& at) {
            Dispatch([&] {
                const std::unique_ptr<QMenu> menu(memo->createStandardContextMenu(at));
                AddHelpTo(menu.get());
                menu->exec(memo->viewport()->mapToGlobal(at));
            });
        });
    }
    const QString find = QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            [this] { Dispatch([this] { ShowKeySearch(); }); });
    connect(Memo2, &HexView::ContextMenuShown, this, [this, find](QMenu* menu) {
        Dispatch([&] {
            menu->addSeparator();
            menu->addAction(QStringLiteral("Schl\u00FCssel suchen \u2026\t") + find, this,
                            [this] { Dispatch([this] { ShowKeySearch(); }); });
            AddHelpTo(menu);
        });
    });
    Button1->setToolTip(QStringLiteral(
        "Verschl\u00FCsselt den Klartext mit IDEA im Modus ECB (der letzte Block mit Nullbytes "
        "aufgef\u00FCllt), zeigt den Chiffretext hexadezimal und entschl\u00FCsselt ihn "
        "wieder. F1 erkl\u00E4rt die Markierungen."));
    const QString pictureTip =
        QStringLiteral("\u00D6ffnet \u201EECB im Bild\u201C: ein Bild neben seiner "
                       "IDEA-Verschl\u00FCsselung in %1 unter dem Schl\u00FCssel, der jetzt gilt. "
                       "Ein Bild kann auch auf das Fenster gezogen werden.")
            .arg(ModeNames());
    Button3->setToolTip(pictureTip);
    Button3->setAccessibleDescription(pictureTip);
    ShowKeyState();

    // However small the window, each memo keeps its caption and two lines.
    const int twoLines =
        2 * Memo2->fontMetrics().lineSpacing() + 2 * Memo2->frameWidth() + 2 * HexView::Margin;
    const QMargins around = GroupBox2->layout()->contentsMargins();
    GroupBox2->setMinimumHeight(around.top() + twoLines + around.bottom());

    // The notice keeps the width of its text when it is emptied, so that
    // "Bild …" right of it stays where it is.
    Label1->setMinimumWidth(std::max(Label1->minimumWidth(), Label1->sizeHint().width()));

    SetPlaintextLimit(MaxPlaintextBytes);
}

void TMainForm::SetPlaintextLimit(qsizetype bytes) {
    plaintextLimit = bytes;
    Memo1->SetPasteLimit(bytes);
}

TMainForm::~TMainForm() = default;

// While a pass runs, the controls that would start something else are
// disabled and Memo1 takes no typing; after it, what the user asked for
// meanwhile has been dropped, but for a close, which is carried out.
class TMainForm::PassGuard {
public:
    explicit PassGuard(TMainForm& form) : form(form), focused(QApplication::focusWidget()) {
        form.passRunning = true;
        // A disabled button would hand its focus on to the next control, a
        // memo, which then lights its block; the window holds it meanwhile.
        if (focused == form.Button1 || focused == form.Button2 || focused == form.Button3)
            form.setFocus(Qt::OtherFocusReason);
        SetIdle(false);
    }
    ~PassGuard() {
        // Input that came during the last step still meets disabled controls.
        QCoreApplication::processEvents();
        SetIdle(true);
        if (focused && QApplication::focusWidget() == &form)
            focused->setFocus(Qt::OtherFocusReason);
        form.passRunning = false;
        if (std::exchange(form.closeAfterPass, false))
            QMetaObject::invokeMethod(&form, &QWidget::close, Qt::QueuedConnection);
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    void SetIdle(bool idle) {
        for (QWidget* button : {form.Button1, form.Button2, form.Button3})
            button->setEnabled(idle);
        form.Memo1->setReadOnly(!idle);
    }
    TMainForm& form;
    QPointer<QWidget> focused;
};

void TMainForm::Button1Click(QObject* /*Sender*/) {
    // Refused before anything changes, so that the memos keep what they hold.
    if (Memo1->TextBytes() > plaintextLimit)
        throw XTextTooLong(plaintextLimit);
    const PassGuard running(*this);
    const WaitCursor hourglass;
    PassProgress progress(this);
    // The raw text keeps a no-break space, which toPlainText() turns into a blank.
    const QByteArray plaintext = MemoBytes(Memo1->document()->toRawText());
    Marks.Clear();
    ClearAndRepaint(Memo2);
    ClearAndRepaint(Memo3);
    try {
        const Pass pass(Engine, plaintext);
        const QByteArray cipher = pass.CipherBytes();
        Memo2->SetBytes(cipher);
        progress.Step(1, QStringLiteral("Entschl\u00FCsseln \u2026"));
        const QString deciphered = MemoText(pass.Deciphered());
        // Qt's text layout does not check its allocations: room for it, about
        // 64 bytes a character, is asked for first, and its lack is a throw.
        if (void* room = std::malloc(static_cast<std::size_t>(deciphered.size()) * 64 + 1))
            std::free(room);
        else
            throw std::bad_alloc();
        progress.Step(2, QStringLiteral("Entschl\u00FCsselten Text anzeigen \u2026"));
        SetMemoText(Memo3, deciphered);
        progress.Step(3, QStringLiteral("Bl\u00F6cke markieren \u2026"));
        Marks.Show(cipher, plaintext.size());
        progress.Step(PassProgress::Steps, QString());
        if (keySearchForm)
            keySearchForm->NewPass(plaintext, cipher);
    } catch (...) {
        // A pass that failed half way, for want of memory, shows nothing
        // of itself: Memo2 and Memo3 empty, as before it began.
        Marks.Clear();
        ClearAndRepaint(Memo2);
        ClearAndRepaint(Memo3);
        throw;
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (passRunning) {
        closeAfterPass = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TMainForm::Button2Click(QObject* /*Sender*/) {
    const bool wasZero = ZeroKeyInForce(Key);
    {
        TGenKeyForm GenKeyForm(this, &Key);
        GenKeyForm.exec();
    }
    if (GenerationCompleted(Key) && !(wasZero && ZeroKeyInForce(Key))) {
        Marks.KeyChanged();
        if (keySearchForm)
            keySearchForm->NewKey();
    }
    ShowKeyState();
    if (pictureForm)
        pictureForm->Renew();
}

void TMainForm::ShowKeyState() {
    // The notice stays as long as the all-zero key is in force: a dialog
    // closed early has changed nothing.
    const bool zero = ZeroKeyInForce(Key);
    Label1->setText(zero ? ZeroKeyNotice : QString());
    Label1->setToolTip(
        zero ? QStringLiteral("Der Null-Schl\u00FCssel ist f\u00FCr IDEA ein schwacher "
                              "Schl\u00FCssel (\u201Eschwach\u201C): Jeder seiner 52 "
                              "Teilschl\u00FCssel ist 0, und ein Zeichen \u00E4ndert oft nur "
                              "wenige Bytes. Ein generierter Schl\u00FCssel zeigt die Lektion "
                              "besser: \u201ESchl\u00FCssel generieren\u201C.")
             : QString());
    const int pairs = NonZeroBitPairs(Key);
    QString tip =
        QStringLiteral(
            "Erzeugt einen neuen Schl\u00FCssel aus den Pausen zwischen %1 Tastendr\u00FCcken, "
            "gez\u00E4hlt in ganzen Sekunden: zwei Bit je Tastendruck.\n"
            "Im Schl\u00FCssel, der jetzt gilt, sind %2 der %1 Bitpaare nicht null.")
            .arg(IDEAKey::KeyPresses)
            .arg(pairs);
    if (pairs < IDEAKey::KeyPresses / 2)
        tip += QStringLiteral("\nSchnelles Tippen oder eine gehaltene Taste gibt Nullen; "
                              "Pausen von unterschiedlich vielen Sekunden geben Zufall.");
    tip += QStringLiteral("\n\u201ESchl\u00FCssel suchen\u201C (%1, oder im Kontextmen\u00FC des "
                          "Chiffretexts) zeigt, wie schnell ein Angreifer ihn findet.")
               .arg(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText));
    Button2->setToolTip(tip);
    // A keyboard user never sees the tooltip; a screen reader reads this,
    // and hears it change when a new key is in force.
    Button2->setAccessibleDescription(tip);
}

void TMainForm::ApplyScheme() {
    const QPalette scheme = palette();
    const QColor face = scheme.color(QPalette::Active, QPalette::Button);
    const QColor hexText =
        HexTextColour(face, scheme.color(QPalette::Active, QPalette::ButtonText));
    // Memo2 lies on the button face.
    QPalette hex = scheme;
    hex.setColor(QPalette::Base, face);
    hex.setColor(QPalette::Text, hexText);
    Memo2->setPalette(hex);
    Marks.SetScheme(MarkColours(face, hexText), scheme.color(QPalette::Active, QPalette::Base),
                    face, face);
    if (helpForm)
        ShowLegend();
}

void TMainForm::ShowLegend() {
    const QPalette hex = Memo2->palette();
    const QPalette text = Memo3->palette();
    helpForm->ShowLegend({Marks.Colours(), Memo2->font(),
                          hex.color(QPalette::Active, QPalette::Base),
                          hex.color(QPalette::Active, QPalette::Text), Memo3->font(),
                          text.color(QPalette::Active, QPalette::Base),
                          text.color(QPalette::Active, QPalette::Text)},
                         plaintextLimit);
}

void TMainForm::ShowHelp(const QString& section) {
    if (!helpForm) {
        helpForm = new THelpForm(this);
        // Beside the main window, as wide as there is room for, so that
        // both can be seen at once.
        const QRect beside = frameGeometry();
        if (const QScreen* screen = this->screen()) {
            const int room = screen->availableGeometry().right() - beside.right() - 16;
            if (room >= 360)
                helpForm->resize(std::min(helpForm->width(), room), helpForm->height());
        }
        helpForm->move(beside.topRight() + QPoint(8, 0));
    }
    ShowLegend();
    helpForm->show();
    KeepOnScreen(helpForm);
    if (!section.isEmpty())
        helpForm->ShowSection(section);
    helpForm->raise();
    helpForm->activateWindow();
}

void TMainForm::ShowKeySearch() {
    if (!keySearchForm) {
        keySearchForm = new TKeySearchForm(this);
        keySearchForm->SetPair(MemoBytes(Memo1->document()->toRawText()), Memo2->Bytes(),
                               Marks.ShowsAnEarlierKey());
    }
    keySearchForm->show();
    KeepOnScreen(keySearchForm);
    keySearchForm->raise();
    keySearchForm->activateWindow();
}

void TMainForm::AddHelpTo(QMenu* menu) {
    menu->addSeparator();
    menu->addAction(QStringLiteral("Hilfe zu Kolvane\tF1"), this,
                    [this] { Dispatch([this] { ShowHelp(); }); });
}

void TMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        Dispatch([this] { ApplyScheme(); });
    QWidget::changeEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed) {
        placed = true;
        KeepOnScreen(this);
    }
}

void TMainForm::Button3Click(QObject* /*Sender*/, const QString& path) {
    if (!pictureForm) {
        // A window of its own, which goes with the main window.
        pictureForm = new TPictureForm(&Key, this);
        connect(pictureForm, &TPictureForm::HelpRequested, this, [this] {
            Dispatch([this] { ShowHelp(QLatin1String(TPictureForm::HelpSection)); });
        });
        pictureForm->show();
        // Its designed size is larger than a small screen at a high scale.
        KeepOnScreen(pictureForm);
    }
    pictureForm->activateWindow();
    if (!path.isEmpty())
        pictureForm->OpenFile(path);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drag enters each widget it moves onto before it moves or drops
        // there: the file is looked at once, not at every move.
        if (event->type() == QEvent::DragEnter)
            draggedPicture = DroppedPictureFile(drop->mimeData());
        if (!draggedPicture.isEmpty() && !passRunning) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                Dispatch([this, path = draggedPicture] { Button3Click(this, path); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        (watched == Memo1 || watched == Memo2 || watched == Memo3)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Memo1 keeps Tab for itself; Ctrl+Tab and Ctrl+Shift+Tab leave it,
        // as they leave any control that types tabs.
        if (watched == Memo1 && (key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        return TypesNothing(*key);
    }
    // The style sets a group box's margins again when its font or style
    // changes.
    if (event->type() == QEvent::ContentsRectChange) {
        if (auto* box = qobject_cast<QGroupBox*>(watched))
            box->setContentsMargins(0, 0, 0, 0);
    }
    // A group box's accelerator would focus whichever of its children had the
    // focus last, a button for instance; its caption names the memo.
    if (event->type() == QEvent::Shortcut) {
        QWidget* memo = nullptr;
        if (watched == GroupBox1)
            memo = Memo1;
        else if (watched == GroupBox2)
            memo = Memo2;
        else if (watched == GroupBox3)
            memo = Memo3;
        if (memo) {
            memo->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
