#pragma once

#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard rules of a Windows dialog that Qt does not follow by itself.

// Alt with a key is a command and never types: what no accelerator takes
// must not slip into a text, or count as a typed character, unnoticed.
bool TypesNothing(const QKeyEvent& key);

// A key still held when a dialog that counted its presses closes goes on
// repeating into the window beneath: from now until key (Qt::Key) is let go,
// or another one pressed, its repeated presses type nothing.
void IgnoreHeldKeyRepeats(int key);
// Ends that at once: a dialog that counts key presses counts every one.
void StopIgnoringHeldKeyRepeats();

// Qt matches Alt+Shift+letter to no accelerator; Windows does, as it does
// with Caps Lock. Makes it run action for the mnemonic of caption in window.
void AddShiftedAccelerator(QWidget* window, const QString& caption,
                           const std::function<void()>& action);
