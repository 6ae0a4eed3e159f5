// The main window, TMainForm: its controls' connections and accelerators,
// the pass behind "IDEA starten" with its progress window, the key dialog and
// the picture window it opens, files dropped on it, and Memo1 kept to the
// code page as text arrives.
#include "Main.h"

#include "Codepage.h"
#include "EventDispatch.h"
#include "Fonts.h"
#include "GenKey.h"
#include "Memos.h"
#include "Pass.h"
#include "Picture.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <memory>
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
        if (!dialog && clock.elapsed() < 500)
            return;
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(owner);
            dialog->setWindowTitle(QCoreApplication::applicationName());
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setCancelButton(nullptr);
            dialog->setRange(0, Steps);
            dialog->setMinimumDuration(0);
            dialog->setMinimumWidth(300);
            dialog->show();
            // Drawn only once the window system shows it, which takes a moment.
            QElapsedTimer shown;
            shown.start();
            while (!dialog->windowHandle()->isExposed() && shown.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        }
        dialog->setLabelText(label);
        dialog->setValue(done);
        // Draws the window and the dialog; input waits for the end of the pass.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        dialog->repaint();
    }

    static constexpr int Steps = 4;

private:
    QWidget* owner;
    QElapsedTimer clock;
    std::unique_ptr<QProgressDialog> dialog;
};

} // namespace

TMainForm::TMainForm(QWidget* owner) : QWidget(owner), Key(), Engine(&Key) {
    SubstituteWindowsFonts();
    setupUi(this);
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
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int charsRemoved, int charsAdded) {
                Dispatch([&] { Memo1Changed(position, charsRemoved, charsAdded); });
            });
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3}) {
        // The layout inside sets the memo where it belongs; the style's own
        // margins for the caption and frame would push it 3 pixels further in.
        box->setContentsMargins(0, 0, 0, 0);
        box->installEventFilter(this);
    }
    for (QWidget* memo : std::initializer_list<QWidget*>{Memo1, Memo2, Memo3})
        memo->installEventFilter(this);

    // Qt matches Alt+Shift+letter to no accelerator; Windows does, as it does
    // with Caps Lock. These act as the accelerators of the captions.
    const auto shifted = [this](const QString& caption, auto action) {
        const QKeySequence plain = QKeySequence::mnemonic(caption);
        if (plain.isEmpty())
            return;
        auto* shortcut = new QShortcut(
            QKeyCombination(plain[0].keyboardModifiers() | Qt::ShiftModifier, plain[0].key()),
            this);
        connect(shortcut, &QShortcut::activated, this, [action] { Dispatch(action); });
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

    // Memo2's selection shows only while it has the focus, as an edit
    // control's does, so that no stale block sits over the next hex text.
    QPalette palette = Memo2->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Button));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    Memo2->setPalette(palette);

    // The notice keeps the width of its text when it is emptied, so that
    // "Bild …" right of it stays where it is.
    Label1->setMinimumWidth(std::max(Label1->minimumWidth(), Label1->sizeHint().width()));

    Marks.Attach(Memo1, Memo2, Memo3);
    SetPlaintextLimit(MaxPlaintextBytes);
}

void TMainForm::SetPlaintextLimit(qsizetype bytes) {
    plaintextLimit = bytes;
    Memo1->SetPasteLimit(bytes);
}

TMainForm::~TMainForm() = default;

void TMainForm::Button1Click(QObject* /*Sender*/) {
    // Refused before anything changes, so that the memos keep what they hold.
    if (Memo1->TextBytes() > plaintextLimit)
        throw XTextTooLong(plaintextLimit);
    const WaitCursor hourglass;
    PassProgress progress(this);
    // The raw text keeps a no-break space, which toPlainText() turns into a blank.
    const QByteArray plaintext = MemoBytes(Memo1->document()->toRawText());
    Marks.Clear();
    ClearAndRepaint(Memo2);
    ClearAndRepaint(Memo3);

    const Pass pass(Engine, plaintext);
    const QByteArray cipher = pass.CipherBytes();
    Memo2->SetBytes(cipher);
    progress.Step(1, QStringLiteral("Entschl\u00FCsseln \u2026"));
    const QString deciphered = MemoText(pass.Deciphered());
    progress.Step(2, QStringLiteral("Entschl\u00FCsselten Text anzeigen \u2026"));
    SetMemoText(Memo3, deciphered);
    progress.Step(3, QStringLiteral("Bl\u00F6cke markieren \u2026"));
    Marks.Show(cipher, plaintext.size());
    progress.Step(PassProgress::Steps, QString());
}

void TMainForm::Button2Click(QObject* /*Sender*/) {
    {
        TGenKeyForm GenKeyForm(this, &Key);
        GenKeyForm.exec();
    }
    Label1->clear();
    if (pictureForm)
        pictureForm->Renew();
}

void TMainForm::Button3Click(QObject* /*Sender*/, const QString& path) {
    if (!pictureForm) {
        // A window of its own, which goes with the main window.
        pictureForm = new TPictureForm(&Key, this);
        pictureForm->show();
    }
    pictureForm->activateWindow();
    if (!path.isEmpty())
        pictureForm->OpenFile(path);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedPictureFile(drop->mimeData());
        if (!path.isEmpty()) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                Dispatch([&] { Button3Click(this, path); });
            return true;
        }
    }
    // Alt with a key is a command and never types: what no accelerator takes
    // must not slip into the plaintext unnoticed.
    if (event->type() == QEvent::KeyPress &&
        (watched == Memo1 || watched == Memo2 || watched == Memo3)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->modifiers() & Qt::AltModifier) && !key->text().isEmpty();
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

void TMainForm::Memo1Changed(int position, int /*charsRemoved*/, int charsAdded) {
    // Memo1 holds what an 8-bit edit control holds, so what the user sees is
    // what is enciphered: characters outside Windows-1252 become '?' as they
    // arrive, typed or pasted, U+0000 never enters and every line break is
    // one paragraph break.
    if (fittingMemo1 || charsAdded <= 0)
        return;
    QTextDocument* document = Memo1->document();
    const int end = std::min(position + charsAdded, document->characterCount() - 1);
    if (end <= position)
        return;
    QTextCursor added(document);
    added.setPosition(position);
    added.setPosition(end, QTextCursor::KeepAnchor);
    const QString text = added.selectedText();

    struct Misfit {
        int Offset;
        int Length;
        MemoFit Fit;
    };
    std::vector<Misfit> misfits;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const MemoFit fit = FitOf(c.unicode());
        // A paragraph break, which selectedText() gives as U+2029, is the
        // memo's own line break; a soft one (Shift+Enter, U+2028) becomes one.
        if (fit == MemoFit::Kept || c == QChar::ParagraphSeparator)
            continue;
        const int units = static_cast<int>(CharacterUnits(text, i));
        misfits.push_back({i, units, fit});
        i += units - 1;
    }
    if (misfits.empty())
        return;

    fittingMemo1 = true;
    QTextCursor fix(document);
    // Part of the same undo step as the edit that brought the characters.
    fix.joinPreviousEditBlock();
    for (auto m = misfits.rbegin(); m != misfits.rend(); ++m) {
        fix.setPosition(position + m->Offset);
        fix.setPosition(position + m->Offset + m->Length, QTextCursor::KeepAnchor);
        fix.removeSelectedText();
        if (m->Fit == MemoFit::LineBreak)
            fix.insertBlock();
        else if (m->Fit == MemoFit::Replaced)
            fix.insertText(QStringLiteral("?"));
    }
    fix.endEditBlock();
    fittingMemo1 = false;
}
