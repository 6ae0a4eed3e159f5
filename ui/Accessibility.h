#pragma once

#include <QString>

class HexView;
class QTextBrowser;

// Installs, once, the interfaces through which a screen reader meets the
// program's own widgets: the hex memo as text, the windows as frames, a
// text browser as a document, the pictures as images named by their
// captions, the picture window's lines as text.
void InstallAccessibleInterfaces();

// Shows html in a text browser and tells a listening screen reader the
// change in the characters it reads: the document's text as it was, gone,
// then the new one.
void SetDocumentHtml(QTextBrowser* browser, const QString& html);

// Tells a listening screen reader that a hex memo's text was replaced as a
// whole: what went, then what came, each with its characters, the way Qt's
// own text widgets tell an edit. A text too long to hand over in one event
// is not sent; the reader reads it through the text interface when it asks.
// Made before the change, told after it.
class TextReplacement {
public:
    TextReplacement(const HexView* view, qsizetype lengthBefore, qsizetype lengthAfter);
    void Tell() const;

private:
    const HexView* view;
    bool told;
    QString removed;
};
