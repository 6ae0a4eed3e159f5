#pragma once

#include <QString>

// The name the program goes by: the main window, the task bar, error boxes,
// the command line's help.
inline const QString ApplicationTitle = QStringLiteral("Tambrel - Kolvane");
