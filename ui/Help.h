#pragma once

#include <QWidget>

class MarkColours;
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

    // The text with its legend drawn in colours, over background with
    // staleText the colour of a text from the previous key; a plaintext
    // takes at most plaintextLimit bytes.
    void ShowLegend(const MarkColours& colours, const QColor& background, const QColor& staleText,
                    qsizetype plaintextLimit);
    // The section of that anchor at the top, the caret at its heading, where
    // a screen reader starts to read.
    void ShowSection(const QString& anchor);

    QTextBrowser* Browser;
};
