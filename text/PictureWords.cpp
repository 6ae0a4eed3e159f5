/*
 * Turns a finished PicturePass into German text: a summary of the whole pass, and lines about one
 * block of it. The functions keep no state and only read the pass, so they can be called in any
 * order. The mode numbers they use are places in PictureModes(), which gives the names, while the
 * pass gives bytes, pixels and sets of equal blocks. PointedBlockLines builds on BlockAndPixels
 * and ByteGroups, and PointedBlockLineCount has to agree with it.
 */
#include "PictureWords.h"

#include "Pass.h"

#include <QStringList>

namespace {

// Fewer than one block in a hundred with an equal: hardly any, as in a photo.
bool HardlyAnyEqual(qint64 repeated, qint64 blocks) {
    // Multiplied rather than divided, so nothing is rounded away: of 21600 blocks, 215 repeated
    // ones are hardly any, 216 are not.
    return repeated * 100 < blocks;
}

QString Names(const std::vector<std::size_t>& modes) {
    QStringList names;
    for (const std::size_t m : modes)
        names << QLatin1String(PictureModes()[m].Name);
    return GermanList(names);
}

} // namespace

// Goes through every mode, chosen or not, and reads its equal blocks, so the counts mean something
// only for a pass made with grouping.
QString CheckLine(const PicturePass& pass) {
    QStringList lines;
    const std::vector<std::size_t> failed = pass.Failed();
    lines << (failed.empty()
                  ? QStringLiteral(
                        "\u2714 Gepr\u00FCft: Jeder Chiffretext ergibt entschl\u00FCsselt "
                        "Byte f\u00FCr Byte wieder das Original.")
                  : QStringLiteral("\u2718 Fehler: Entschl\u00FCsselt ergibt nicht das Original: "
                                   "%1.")
                        .arg(Names(failed)));
    QStringList counts;
    // A mode without a vector enciphers equal blocks alike: its equal blocks
    // are the picture's own.
    std::vector<std::size_t> withoutVector;
    // Stays true only while each mode without a vector has hardly any equal blocks; with no such
    // mode it is still true, hence the second test before the last sentence.
    bool hardlyAny = true;
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        const qint64 repeated = pass.EqualBlocks(m).RepeatedBlocks();
        counts << QStringLiteral("%1 %2").arg(QLatin1String(PictureModes()[m].Name),
                                              GermanNumber(repeated));
        if (!PictureModes()[m].TakesVector) {
            withoutVector.push_back(m);
            hardlyAny = hardlyAny && HardlyAnyEqual(repeated, pass.Blocks());
        }
    }
    lines << QStringLiteral("Von %1 Bl\u00F6cken kommen mehrfach vor: ")
                     .arg(GermanNumber(pass.Blocks())) +
                 counts.join(QStringLiteral(" \u2013 ")) + u'.';
    if (hardlyAny && !withoutVector.empty())
        lines << QStringLiteral("Dieses Bild hat kaum gleiche Bl\u00F6cke, wie ein Foto. %1 "
                                "verr\u00E4t nur gleiche Bl\u00F6cke, darum sieht hier auch %2 "
                                "wie Rauschen aus.")
                     .arg(Names(withoutVector),
                          withoutVector.size() == 1
                              ? QStringLiteral("das %1-Bild").arg(Names(withoutVector))
                              : QStringLiteral("jedes ihrer Bilder"));
    return lines.join(u'\n');
}

QString BlockAndPixels(const PicturePass& pass, qint64 block) {
    QStringList where;
    for (const QPoint p : pass.PixelsOf(block))
        where << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    // The picture's own bytes without the zero fill: 3 x 3 pixels are 36 bytes in 5 blocks, the
    // last holding only 4 of them.
    const qint64 bytes = qint64{pass.Original().width()} * pass.Original().height() * 4;
    return BlockPlace(block, pass.Blocks(), bytes, u"Bilddaten") +
           QStringLiteral(" \u00B7 Pixel ") + where.join(QStringLiteral(" und "));
}

// Trimmed so that PointedBlockLines can put a comma straight after the last byte.
QString ByteGroups(const QByteArray& bytes) {
    return HexText(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                   static_cast<std::uint32_t>(bytes.size()))
        .trimmed();
}

QString EqualCipherBlocks(const PicturePass& pass, std::size_t mode, qint64 block) {
    const int set = pass.SetOf(mode, block);
    // A set counts the block itself, so a set of 3 leaves 2 others; a block in no set has none.
    const qint64 others = set < 0 ? 0 : pass.EqualBlocks(mode).SetSize(set) - 1;
    const QLatin1String name(PictureModes()[mode].Name);
    if (others == 0)
        return QStringLiteral("Kein anderer Block hat denselben %1-Chiffretext.").arg(name);
    if (others == 1)
        return QStringLiteral("1 anderer Block hat denselben %1-Chiffretext (umrandet).").arg(name);
    return QStringLiteral("%1 andere Bl\u00F6cke haben denselben %2-Chiffretext (umrandet).")
        .arg(GermanNumber(others), name);
}

QString PointedBlockLines(const PicturePass& pass, qint64 block) {
    QStringList lines;
    lines << BlockAndPixels(pass, block);
    // The bytes in one column: the labels padded to the longest.
    QStringList labels{QStringLiteral("Klartext:")};
    // Same order as PictureModes(), after the plaintext's label: mode m has labels[m + 1].
    for (const PictureMode& mode : PictureModes())
        labels << QLatin1String(mode.Name) + u':';
    qsizetype width = 0;
    for (const QString& label : labels)
        width = std::max(width, label.size());
    // One more than the longest label, so that at least one blank precedes the bytes.
    lines << labels[0].leftJustified(width + 1) + ByteGroups(pass.PlainBlock(block));
    for (std::size_t m = 0; m < PictureModes().size(); ++m) {
        QString line = labels[static_cast<qsizetype>(m) + 1].leftJustified(width + 1) +
                       ByteGroups(pass.CipherBlock(m, block));
        // A block in no set, such as a short last one, ends its line after its bytes.
        if (const int set = pass.SetOf(m, block); set >= 0) {
            const qint64 others = pass.EqualBlocks(m).SetSize(set) - 1;
            line += others == 1 ? QStringLiteral(", ebenso 1 anderer Block (umrandet)")
                                : QStringLiteral(", ebenso %1 andere Bl\u00F6cke (umrandet)")
                                      .arg(GermanNumber(others));
        }
        lines << line;
    }
    return lines.join(u'\n');
}

// The block's place and the plaintext, then a line for each mode: 3 modes make 5 lines. A line
// added to PointedBlockLines must be counted here too.
int PointedBlockLineCount(std::size_t modes) {
    return 2 + static_cast<int>(modes);
}
