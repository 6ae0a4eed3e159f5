#pragma once

#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard rules of a Windows dialog that Qt does not follow by itself.

// Alt with a key is a command and never types: what no accelerator takes
// must not slip into a text, or count as a typed character, unnoticed.
bool TypesNothing(const QKeyEvent& key);

// Qt matches Alt+Shift+letter to no accelerator; Windows does, as it does
// with Caps Lock. Makes it run action for the mnemonic of caption in window.
void AddShiftedAccelerator(QWidget* window, const QString& caption,
                           const std::function<void()>& action);
