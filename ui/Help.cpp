#include "Help.h"

#include "Accessibility.h"
#include "text/MarkColours.h"
#include "text/PictureModes.h"

#include <QFile>
#include <QKeySequence>
#include <QLocale>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Kolvane \u2013 Hilfe"));
    setObjectName(QStringLiteral("HelpForm"));
    resize(580, 620);
    InstallAccessibleInterfaces();
    Browser = new QTextBrowser(this);
    Browser->setAccessibleName(QStringLiteral("Hilfe zu Kolvane"));
    // A caret that the arrow keys move, which a screen reader follows line
    // by line; the text stays read-only.
    Browser->setTextInteractionFlags(Browser->textInteractionFlags() |
                                     Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void THelpForm::ShowLegend(const MarkColours& colours, const QColor& background,
                           const QColor& staleText, qsizetype plaintextLimit) {
    QFile file(QStringLiteral(":/help/Hilfe.html"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString html = QString::fromUtf8(file.readAll());
    const std::pair<const char*, QColor> samples[] = {
        {"TEXT", colours.Text()},
        {"TINT1", colours.Tint(0)},
        {"TINT1_SHADE", colours.Shaded(colours.Tint(0))},
        {"TINT2", colours.Tint(1)},
        {"TINT3_SHADE", colours.Shaded(colours.Tint(2))},
        {"FACE", background},
        {"FACE_TEXT", colours.Text()},
        {"FACE_SHADE", colours.Shaded(background)},
        {"LIGHT", colours.Light()},
        {"LIGHT_TEXT", colours.LightText()},
        {"STALE", staleText},
    };
    for (const auto& [name, colour] : samples)
        html.replace(QStringLiteral("{{%1}}").arg(QLatin1String(name)), colour.name());
    html.replace(QStringLiteral("{{DISTINCT}}"), QString::number(DistinctTints));
    // The picture window's modes, as its table has them.
    QString modes;
    for (const PictureMode& mode : PictureModes())
        modes += QStringLiteral("<p><b>%1</b> \u2013 %2</p>\n")
                     .arg(QLatin1String(mode.Name),
                          QString::fromUtf16(mode.Explanation).toHtmlEscaped());
    html.replace(QStringLiteral("{{MODES}}"), modes);
    const QLocale german(QLocale::German);
    QString limit = german.toString(plaintextLimit) + QStringLiteral(" Bytes");
    if (constexpr qsizetype MiB = qsizetype{1} << 20; plaintextLimit % MiB == 0)
        limit = german.toString(plaintextLimit / MiB) + QStringLiteral(" MiB (") + limit + u')';
    html.replace(QStringLiteral("{{LIMIT}}"), limit);
    // A new legend keeps the reader's place.
    const int scroll = Browser->verticalScrollBar()->value();
    SetDocumentHtml(Browser, html);
    Browser->verticalScrollBar()->setValue(scroll);
}

void THelpForm::ShowSection(const QString& anchor) {
    for (QTextBlock block = Browser->document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().anchorNames().contains(anchor)) {
                QTextCursor caret(Browser->document());
                caret.setPosition(fragment.fragment().position());
                Browser->setTextCursor(caret);
                Browser->scrollToAnchor(anchor);
                return;
            }
}
