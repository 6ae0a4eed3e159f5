#pragma once

#include <QString>

class HexView;
class QPlainTextEdit;

// How the main window puts text into its memos.

// Empties a memo and draws it at once, before the pass goes on.
void ClearAndRepaint(QPlainTextEdit* memo);
void ClearAndRepaint(HexView* memo);

// A memo's new text, set straight into its document without the editor's
// extras of setPlainText(), with what the user sees and copies the same:
// cursor at the start, nothing to undo, the view at the top.
void SetMemoText(QPlainTextEdit* memo, const QString& text);

// A paragraph's layout drops its glyphs after each use, so every paint of a
// long one, and every mark placed on it, would shape all of it again. Long
// paragraphs keep their glyphs, as far as the memory for them is bounded.
void KeepLongLayouts(QPlainTextEdit* memo);
