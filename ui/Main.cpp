#include "Main.h"

#include "Codepage.h"
#include "EventDispatch.h"
#include "Fonts.h"
#include "GenKey.h"
#include "Memos.h"
#include "Pass.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

TMainForm* MainForm = nullptr;

namespace {

// The hourglass for as long as a pass runs, however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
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
    // The marks hear of a change to Memo1 before Memo1Changed fits the new
    // text to the code page, which changes it again and moves the cursor: the
    // marks must not place themselves by the text that was there before.
    Marks.Attach(Memo1, Memo2, Memo3);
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
    for (QPlainTextEdit* memo : {Memo1, Memo2, Memo3})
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

    // Memo2's selection shows only while it has the focus, as an edit
    // control's does, so that no stale block sits over the next hex text.
    QPalette palette = Memo2->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Button));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    Memo2->setPalette(palette);
}

TMainForm::~TMainForm() = default;

void TMainForm::Button1Click(QObject* /*Sender*/) {
    // The raw text keeps a no-break space, which toPlainText() turns into a blank.
    const QByteArray plaintext = MemoBytes(Memo1->document()->toRawText());
    const WaitCursor hourglass;
    Marks.Clear();
    ClearAndRepaint(Memo2);
    ClearAndRepaint(Memo3);

    const Pass pass(Engine, plaintext);
    // Written once: appending group by group rewrites the whole text each
    // time, which takes quadratic time and freezes the window on a long text.
    SetMemoText(Memo2, pass.CipherHex());
    SetMemoText(Memo3, MemoText(pass.Deciphered()));
    Marks.Show(pass.CipherBytes(), plaintext.size());
}

void TMainForm::Button2Click(QObject* /*Sender*/) {
    {
        TGenKeyForm GenKeyForm(this, &Key);
        GenKeyForm.exec();
    }
    Label1->clear();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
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
        QPlainTextEdit* memo = watched == GroupBox1   ? Memo1
                               : watched == GroupBox2 ? Memo2
                               : watched == GroupBox3 ? Memo3
                                                      : nullptr;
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
        const bool pair = fit == MemoFit::Replaced && c.isHighSurrogate() && i + 1 < text.size() &&
                          text[i + 1].isLowSurrogate();
        misfits.push_back({i, pair ? 2 : 1, fit});
        if (pair)
            ++i;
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
