// Writes the manual page from its template, the modes' lines from the table
// of modes: kolvane_man_page TEMPLATE OUTPUT. Run at build time.
#include "Request.h"
#include "text/PictureModes.h"

#include <QFile>
#include <QStringList>

namespace {

// Text as roff reads it: a backslash escaped, a line that would begin with
// a control character made text, one sentence a line.
QString Roff(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\e"));
    QStringList lines = escaped.split(QStringLiteral(". "));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] += u'.';
    for (QString& line : lines)
        if (line.startsWith(u'.') || line.startsWith(u'\''))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(u'\n');
}

QString Option(const PictureMode& mode) {
    return QStringLiteral("\\-\\-") + ModeOption(mode);
}

QString ModeLines(const QString& marker) {
    QStringList lines;
    for (const PictureMode& mode : PictureModes()) {
        if (marker == QLatin1String("@MODE_SYNOPSIS@"))
            lines << QStringLiteral(".RB [ %1").arg(Option(mode))
                  << QStringLiteral(".IR AUSGABE.png ]");
        else if (marker == QLatin1String("@MODE_OPTIONS@"))
            lines << QStringLiteral(".TP")
                  << QStringLiteral(".BI %1 \" AUSGABE.png\"").arg(Option(mode))
                  << Roff(OutputOptionText(mode));
        else
            lines << QStringLiteral(".TP") << QStringLiteral(".B %1").arg(QLatin1String(mode.Name))
                  << Roff(QString::fromUtf16(mode.Explanation));
    }
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QFile in(QString::fromLocal8Bit(argv[1]));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    for (QString& line : lines)
        if (line.startsWith(QLatin1String("@MODE_")) && line.endsWith(u'@'))
            line = ModeLines(line);
    const QByteArray page = lines.join(u'\n').toUtf8();
    return out.write(page) == page.size() && out.flush() ? 0 : 1;
}
