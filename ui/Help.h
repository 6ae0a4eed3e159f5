#pragma once

#include "text/MarkColours.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QTextBrowser;

// What Kolvane shows, explained for a learner: ECB, the zero fill, the bytes
// of the text, the marks with their colours of the moment as the legend, the
// key from the pauses between key presses and why the all-zero key is weak,
// and the picture window with its modes.
// A window of its own beside the main window, not modal, so that the learner
// can read and try at once; Escape closes it.
class THelpForm : public QWidget {
    Q_OBJECT

public:
    explicit THelpForm(QWidget* owner);

    // What the legend's samples are drawn with: the marks' colours and the
    // memos' fonts, faces and text colours.
    struct Look {
        MarkColours Colours;
        QFont HexFont;
        QColor HexFace, HexText;
        QFont TextFont;
        QColor TextFace, TextText;
    };
    // The text with its legend, each sample drawn as the memos draw their
    // marks, by their own code, in the colours of look; a plaintext takes at
    // most plaintextLimit bytes.
    void ShowLegend(const Look& look, qsizetype plaintextLimit);
    // The section of that anchor at the top, the caret at its heading, where
    // a screen reader starts to read.
    void ShowSection(const QString& anchor);

    QTextBrowser* Browser;

private:
    int generation = 0; // of the legend's samples
};
