#include "Main.h"

#include "Codepage.h"
#include "EventDispatch.h"
#include "Fonts.h"
#include "GenKey.h"
#include "Pass.h"

#include <QApplication>
#include <QEvent>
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

// Empties a memo and draws it at once, before the pass goes on.
void ClearAndRepaint(QPlainTextEdit* memo) {
    memo->clear();
    memo->repaint();
    memo->viewport()->repaint();
}

} // namespace

TMainForm::TMainForm(QWidget* owner) : QWidget(owner), Key(), Engine(&Key) {
    SubstituteWindowsFonts();
    setupUi(this);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button2Click(Button2); }); });
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int charsRemoved, int charsAdded) {
                Dispatch([&] { Memo1Changed(position, charsRemoved, charsAdded); });
            });
    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3})
        box->installEventFilter(this);
    Marks.Attach(Memo1, Memo2, Memo3);
}

TMainForm::~TMainForm() = default;

void TMainForm::Button1Click(QObject* /*Sender*/) {
    // The raw text keeps a no-break space, which toPlainText() turns into a blank.
    const QByteArray plaintext = MemoBytes(Memo1->document()->toRawText());
    const WaitCursor hourglass;
    Marks.Clear();
    ClearAndRepaint(Memo2);
    ClearAndRepaint(Memo3);

    const PassTexts texts = RunPass(Engine, plaintext);
    // Written once: appending group by group rewrites the whole text each
    // time, which takes quadratic time and freezes the window on a long text.
    Memo2->setPlainText(texts.CipherHex);
    Memo3->setPlainText(MemoText(texts.Deciphered));
    Marks.Show(texts.Cipher, plaintext.size());
}

void TMainForm::Button2Click(QObject* /*Sender*/) {
    {
        TGenKeyForm GenKeyForm(this, &Key);
        GenKeyForm.exec();
    }
    Label1->clear();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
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
    // arrive, typed or pasted, and U+0000 never enters.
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
    };
    std::vector<Misfit> misfits;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A line break comes back from selectedText() as a paragraph separator.
        if (c == QChar::ParagraphSeparator || (c.unicode() != 0 && IsWindows1252(c.unicode())))
            continue;
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        misfits.push_back({i, pair ? 2 : 1});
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
        if (text[m->Offset].unicode() == 0)
            fix.removeSelectedText();
        else
            fix.insertText(QStringLiteral("?"));
    }
    fix.endEditBlock();
    fittingMemo1 = false;
}
