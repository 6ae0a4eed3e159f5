#include "Fonts.h"

#include <QFont>
#include <QStringList>

void SubstituteWindowsFonts() {
    static const bool done = [] {
        // Liberation Sans is narrow enough for the captions laid out for
        // MS Sans Serif; Liberation Mono has the metrics of Courier New.
        QFont::insertSubstitutions(
            QStringLiteral("MS Sans Serif"),
            {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(
            QStringLiteral("Courier New"),
            {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    (void)done;
}
