/*
 * Shows the help in a window of its own and fills its HTML template with pictures and figures of
 * the moment. ShowLegend reads the template, has HexView and PlainMemo draw the samples, keeps
 * them in the browser's Samples and puts an image tag in place of each marker. When Qt needs such
 * an image, it asks loadResource, which looks the path up in Samples; so the samples must be
 * stored before the text is set. ShowSection searches the document that ShowLegend has set.
 */
#include "Help.h"

#include "Accessibility.h"
#include "BlockMarks.h"
#include "Decoration.h"
#include "HexView.h"
#include "PlainMemo.h"
#include "text/MarkColours.h"
#include "text/PictureModes.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QKeySequence>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace {

// The help's text, the legend's samples images of its own.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    std::map<QString, QImage> Samples; // by their paths in the text

protected:
    // For the address legend:2/LIT the scheme is "legend" and the path "2/LIT", the key in
    // Samples. A path without a sample gives an empty QVariant; other resources go Qt's usual way.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("legend")) {
            const auto sample = Samples.find(name.path());
            return sample == Samples.end() ? QVariant() : QVariant(sample->second);
        }
        return QTextBrowser::loadResource(type, name);
    }
};

} // namespace

THelpForm::THelpForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Kolvane \u2013 Hilfe"));
    setObjectName(QStringLiteral("HelpForm"));
    resize(580, 620);
    InstallAccessibleInterfaces();
    Browser = new HelpBrowser(this);
    Browser->setAccessibleName(QStringLiteral("Hilfe zu Kolvane"));
    // A caret that the arrow keys move, which a screen reader follows line
    // by line; the text stays read-only.
    Browser->setTextInteractionFlags(Browser->textInteractionFlags() |
                                     Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    // A QShortcut holds for the whole window by default, so Escape works while the browser has the
    // focus.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void THelpForm::ShowLegend(const Look& look, qsizetype plaintextLimit) {
    QFile file(QStringLiteral(":/help/Hilfe.html"));
    // Without the template the earlier text stays, and its samples with it, since nothing has been
    // cleared yet.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Read afresh on each call, because the replacements below use up the markers.
    QString html = QString::fromUtf8(file.readAll());
    const qreal ratio = Browser->devicePixelRatioF();
    // The cast relies on the constructor having put a HelpBrowser here; the header knows only its
    // base class.
    auto* browser = static_cast<HelpBrowser*>(Browser);
    browser->Samples.clear();
    // Qt may keep a picture it has loaded under its address. A new number makes new addresses, so
    // an old picture can't appear in the new legend.
    ++generation;
    // Each sample an image in the text, named anew for every legend.
    const auto place = [&](const char* name, const QImage& image) {
        // In the second legend LIT gets the path 2/LIT and replaces {{SAMPLE_LIT}}. The tag's
        // width and height are in logical units: an image 300 pixels wide at a ratio of 2 is given
        // as 150.
        const QString path = QStringLiteral("%1/%2").arg(generation).arg(QLatin1String(name));
        browser->Samples[path] = image;
        const QSizeF size = image.deviceIndependentSize();
        html.replace(QStringLiteral("{{SAMPLE_%1}}").arg(QLatin1String(name)),
                     QStringLiteral("<img src=\"legend:%1\" width=\"%2\" height=\"%3\">")
                         .arg(path)
                         .arg(std::lround(size.width()))
                         .arg(std::lround(size.height())));
    };
    // Blocks of hex side by side, each of its look, as the hex memo draws them.
    struct Block {
        const char16_t* Hex;
        BlockMarks::Look Look;
    };
    const auto hex = [&](std::initializer_list<Block> blocks) {
        QString text;
        QList<Decoration> marks;
        for (const Block& block : blocks) {
            // The mark covers what this block adds to the row. The first sample's blocks have 17
            // characters each, so their marks span 0 to 17 and 17 to 34.
            const qsizetype first = text.size();
            text += QString::fromUtf16(block.Hex);
            const QTextCharFormat format =
                BlockMarks::FormatOf(look.Colours, look.HexFace, block.Look, true);
            if (!format.properties().isEmpty())
                marks.append({{first, text.size()}, format});
        }
        return HexView::DrawnRow(look.HexFont, look.HexFace, look.HexText, text, marks, ratio);
    };
    const MarkColours& colours = look.Colours;
    const auto tinted = [&colours](int tint) {
        BlockMarks::Look block;
        block.Tint = colours.Tint(tint);
        return block;
    };
    // The second of two blocks: shaded, the line before it.
    const auto next = [](BlockMarks::Look block) {
        block.Shaded = block.Boundary = true;
        return block;
    };
    BlockMarks::Look lit, changed;
    lit.Lit = true;
    changed.Changed = true;
    const char16_t* first = u"0x3E 0x71 \u2026 0xE4 ";
    const char16_t* second = u"0x5C 0x0B \u2026 0x97 ";
    const char16_t* third = u"0xD2 0x08 \u2026 0x1B ";
    // Two equal blocks, two blocks of two other sets, two without equals.
    place("EQUAL", hex({{first, tinted(0)}, {first, next(tinted(0))}}));
    place("OTHER", hex({{second, tinted(1)}, {third, next(tinted(2))}}));
    place("BOUNDARY",
          hex({{u"0x7F 0x58 \u2026 0x4D ", {}}, {u"0xA4 0x19 \u2026 0x62 ", next({})}}));
    place("LIT", hex({{first, lit}}));
    place("CHANGED", hex({{third, changed}}));
    // The text memos, whose glyphs a bold weight would move, underline only.
    place("CHANGED_TEXT",
          PlainMemo::DrawnLine(
              look.TextFont, look.TextFace, look.TextText, QStringLiteral("Guten Ta"),
              BlockMarks::FormatOf(colours, look.TextFace, changed, false), ratio));
    {
        const QString text = QString::fromUtf16(third);
        place("STALE",
              HexView::DrawnRow(
                  look.HexFont, look.HexFace, look.HexText, text,
                  {{{0, text.size()}, BlockMarks::GreyedFormat(colours, look.HexFace)}}, ratio));
    }
    html.replace(QStringLiteral("{{DISTINCT}}"), QString::number(DistinctTints));
    // The picture window's modes, as its table has them.
    QString modes;
    // Both texts go in with a single arg call, so a "%2" inside a name would not be taken for the
    // place of the explanation.
    for (const PictureMode& mode : PictureModes())
        modes += QStringLiteral("<p><b>%1</b> \u2013 %2</p>\n")
                     .arg(QLatin1String(mode.Name),
                          QString::fromUtf16(mode.Explanation).toHtmlEscaped());
    html.replace(QStringLiteral("{{MODES}}"), modes);
    const QLocale german(QLocale::German);
    QString limit = german.toString(plaintextLimit) + QStringLiteral(" Bytes");
    // Whole MiB come first with the bytes in brackets: 16777216 gives "16 MiB (16.777.216 Bytes)".
    // Any other limit is given in bytes alone.
    if (constexpr qsizetype MiB = qsizetype{1} << 20; plaintextLimit % MiB == 0)
        limit = german.toString(plaintextLimit / MiB) + QStringLiteral(" MiB (") + limit + u')';
    html.replace(QStringLiteral("{{LIMIT}}"), limit);
    // A new legend keeps the reader's place.
    const int scroll = Browser->verticalScrollBar()->value();
    SetDocumentHtml(Browser, html);
    // The scroll bar cuts the value to its new range, so a text that has become shorter ends up at
    // its end at worst.
    Browser->verticalScrollBar()->setValue(scroll);
}

// Walks the fragments of each block in the order of the text and stops at the first that carries
// the anchor. An unknown anchor leaves caret and view as they were.
void THelpForm::ShowSection(const QString& anchor) {
    for (QTextBlock block = Browser->document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().anchorNames().contains(anchor)) {
                QTextCursor caret(Browser->document());
                caret.setPosition(fragment.fragment().position());
                Browser->setTextCursor(caret);
                // Comes after setTextCursor, which scrolls only as far as it takes to make the
                // caret visible; this brings the heading to the top.
                Browser->scrollToAnchor(anchor);
                return;
            }
}
