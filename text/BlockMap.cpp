/*
 * Relates characters on screen to bytes, finds the equal and the changed blocks of a ciphertext,
 * and puts both into German words. TextByteMap turns a character position into its bytes and a
 * byte span back into characters. The PassBlocks constructor does all the comparing once and
 * stores the sets in flat arrays; SetBegin and SetEnd give a set's stretch of them, which
 * SetTints, Describe and Summary walk. Blocks and sets are counted from 0 inside and from 1 in the
 * texts.
 */
#include "BlockMap.h"

#include "Codepage.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

// Keeps only the line breaks, as two ascending lists that the lookups search by bisection. A text
// with U+0000 or any surrogate gives nullopt, because characters and bytes would then no longer
// run in step between the breaks.
std::optional<TextByteMap> TextByteMap::FromMemoText(const QString& rawText) {
    TextByteMap map;
    map.characters = rawText.size();
    const QChar* text = rawText.constData();
    for (qsizetype p = 0; p < map.characters; ++p) {
        // The memos' own rule: a line break is two bytes, any other character
        // one, a '?' where the code page lacks it; but a surrogate pair is
        // one '?' for two characters, and U+0000 no byte at all.
        const char16_t c = text[p].unicode();
        const MemoFit fit = FitOf(c);
        if (fit == MemoFit::LineBreak) {
            // Each earlier break added one byte, so p plus their number is this break's first byte
            // and one more its line feed. This must come before the push to breaks. With breaks at
            // characters 1 and 3, the line feeds are bytes 2 and 5.
            map.lineFeeds.push_back(p + static_cast<qsizetype>(map.breaks.size()) + 1);
            map.breaks.push_back(p);
        } else if (fit == MemoFit::Removed || QChar::isSurrogate(c))
            return std::nullopt;
    }
    return map;
}

// Needs no lists: a perByte above 1 makes both lookups plain multiplication and division.
TextByteMap TextByteMap::OfHexGroups(qsizetype bytes) {
    TextByteMap map;
    map.perByte = HexGroupChars;
    map.characters = bytes * HexGroupChars;
    return map;
}

Span TextByteMap::BytesOf(qsizetype position) const {
    if (perByte > 1)
        return {position / perByte, position / perByte + 1};
    // Finds the first break at or after position, so its index is the number of breaks before it.
    // For "a", break, "b", position 1 gives bytes 1 to 3 and position 2 gives 3 to 4, ends
    // excluded.
    const auto next = std::lower_bound(breaks.begin(), breaks.end(), position);
    const qsizetype first = position + (next - breaks.begin());
    return {first, first + (next != breaks.end() && *next == position ? 2 : 1)};
}

Span TextByteMap::CharactersOf(Span bytes) const {
    if (bytes.Empty())
        return {};
    if (perByte > 1)
        return {bytes.First * perByte, bytes.End * perByte};
    // The character holding byte: the byte less the line feeds at or before
    // it, each the second byte of a line break.
    const auto characterAt = [this](qsizetype byte) {
        return byte -
               (std::upper_bound(lineFeeds.begin(), lineFeeds.end(), byte) - lineFeeds.begin());
    };
    // The end is taken from the last byte inside the span, so a span covering just one half of a
    // line break still yields the whole break character. An empty span has no such byte and
    // returned earlier.
    return {characterAt(bytes.First), characterAt(bytes.End - 1) + 1};
}

// A selection is returned in ascending order whichever way it was dragged. A bare caret touches
// the character after it, or the last one at the end of the text: with length 5, caret 2 gives 2
// to 3 and caret 5 gives 4 to 5.
Span TouchedCharacters(qsizetype anchor, qsizetype position, qsizetype length) {
    if (anchor != position)
        return {std::min(anchor, position), std::max(anchor, position)};
    if (length <= 0)
        return {};
    const qsizetype p = position < length ? position : length - 1;
    return {p, p + 1};
}

PassBlocks::PassBlocks(QByteArrayView cipher, qsizetype plaintext,
                       std::optional<QByteArrayView> earlier)
    : blocks(cipher.size() / BlockBytes), plaintextBytes(plaintext) {
    const auto count = static_cast<std::size_t>(blocks);
    const auto valueOf = [&cipher](std::size_t b) {
        std::uint64_t value;
        // Copied because the bytes need not be aligned for a 64-bit read. The machine's byte order
        // changes the number but not which blocks are equal, and the sets are later renumbered by
        // first block.
        std::memcpy(&value, cipher.data() + b * BlockBytes, BlockBytes);
        return value;
    };

    // Equal blocks: sorted by value, each run of two or more is a set.
    struct Keyed {
        std::uint64_t Value;
        std::uint32_t Block;
        // The tie on Block keeps each run of equal values in ascending block order, since
        // std::sort is not stable. The numbering of the sets relies on a run's first entry being
        // its earliest block.
        bool operator<(const Keyed& o) const {
            return Value != o.Value ? Value < o.Value : Block < o.Block;
        }
    };
    // Dealt first into buckets by the value's top bits, about one bucket a
    // block and 65536 at most, then each bucket sorted: a ciphertext's blocks
    // spread evenly over the buckets, so the sorts are short, and a
    // comparison sort of millions of blocks takes a good part of a long pass.
    // The values are read from the ciphertext twice rather than copied, which
    // for the largest picture would be 256 MiB more.
    const int bucketBits = std::clamp(static_cast<int>(std::bit_width(count)), 1, 16);
    const auto bucketOf = [bucketBits](std::uint64_t value) {
        return static_cast<std::size_t>(value >> (64 - bucketBits));
    };
    // Counts go in one slot higher, so that after the summing entry k is where bucket k starts and
    // entry k + 1 where it ends. Counts of 2, 0 and 3 become 0, 2, 2, 5.
    std::vector<std::size_t> bucketStart((std::size_t{1} << bucketBits) + 1, 0);
    for (std::size_t b = 0; b < count; ++b)
        ++bucketStart[bucketOf(valueOf(b)) + 1];
    std::partial_sum(bucketStart.begin(), bucketStart.end(), bucketStart.begin());
    std::vector<Keyed> keyed(count);
    {
        // A copy of the starts serves as write positions, because bucketStart itself is still
        // needed for the sorting.
        std::vector<std::size_t> next(bucketStart.begin(), bucketStart.end() - 1);
        for (std::size_t b = 0; b < count; ++b) {
            const std::uint64_t value = valueOf(b);
            keyed[next[bucketOf(value)]++] = {value, static_cast<std::uint32_t>(b)};
        }
    }
    // Buckets follow each other by top bits, so sorting each one leaves the whole array sorted,
    // and equal values, which share a bucket, lie side by side.
    for (std::size_t k = 0; k + 1 < bucketStart.size(); ++k)
        std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[k]),
                  keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[k + 1]));
    struct Run {
        std::size_t Begin, End;
    };
    std::vector<Run> runs;
    std::size_t repeated = 0;
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && keyed[j].Value == keyed[i].Value)
            ++j;
        if (j - i > 1) {
            runs.push_back({i, j});
            repeated += j - i;
        }
        i = j;
    }
    // Numbered in the order in which their first blocks come.
    std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
        return keyed[a.Begin].Block < keyed[b.Begin].Block;
    });
    // Stays unallocated when nothing repeats; otherwise -1 marks a block that is in no set.
    if (!runs.empty())
        setOf.assign(count, -1);
    members.reserve(repeated);
    setStart.reserve(runs.size() + 1);
    for (const Run& run : runs) {
        // Relies on setStart already holding a leading 0, so that its size less one is the next
        // set's number. Sets of blocks 0, 2, 5 and 1, 3 give members 0, 2, 5, 1, 3 and starts 0,
        // 3, 5.
        const int set = static_cast<int>(setStart.size()) - 1;
        for (std::size_t i = run.Begin; i < run.End; ++i) {
            setOf[keyed[i].Block] = set;
            members.push_back(keyed[i].Block);
        }
        setStart.push_back(static_cast<qsizetype>(members.size()));
    }

    if (!earlier)
        return;
    changed.assign(count, 0);
    const auto earlierBlocks = static_cast<std::size_t>(earlier->size() / BlockBytes);
    for (std::size_t b = 0; b < count; ++b) {
        // A block past the end of the earlier ciphertext counts as changed, and testing that first
        // keeps memcmp within it. Blocks that only the earlier one had are not counted.
        const bool differs =
            b >= earlierBlocks || std::memcmp(cipher.data() + b * BlockBytes,
                                              earlier->data() + b * BlockBytes, BlockBytes) != 0;
        changed[b] = differs;
        changedCount += differs;
    }
}

const std::uint32_t* PassBlocks::SetBegin(int set) const {
    return members.data() + setStart[static_cast<std::size_t>(set)];
}

// One past the set's last member; the entry exists for the last set too, as each set pushed its
// end.
const std::uint32_t* PassBlocks::SetEnd(int set) const {
    return members.data() + setStart[static_cast<std::size_t>(set) + 1];
}

// Gives each set a tint, going through them in order: the first ones each get their own, a later
// one the tint least used by sets already tinted in the blocks next to its own. A tint is kept in
// one byte, so tints must not exceed 256; below 1 it counts as 1.
std::vector<std::uint8_t> SetTints(const PassBlocks& pass, int tints) {
    const auto sets = static_cast<std::size_t>(pass.EqualSets());
    const auto count = static_cast<std::size_t>(std::max(tints, 1));
    std::vector<std::uint8_t> tint(sets);
    std::vector<qsizetype> beside(count);
    for (std::size_t set = 0; set < sets; ++set) {
        if (set < count) {
            tint[set] = static_cast<std::uint8_t>(set);
            continue;
        }
        std::fill(beside.begin(), beside.end(), 0);
        for (const std::uint32_t* b = pass.SetBegin(static_cast<int>(set));
             b != pass.SetEnd(static_cast<int>(set)); ++b)
            for (const qsizetype next : {qsizetype{*b} - 1, qsizetype{*b} + 1})
                if (next >= 0 && next < pass.Blocks())
                    if (const int other = pass.SetOf(next);
                        other >= 0 && static_cast<std::size_t>(other) < set)
                        ++beside[tint[static_cast<std::size_t>(other)]];
        // The search starts at a different tint for successive sets, and just a strictly smaller
        // count replaces the choice. With 4 tints, set 6 starts at 2; counts of 1, 0, 2, 0 lead it
        // to tint 3.
        std::size_t best = set % count;
        for (std::size_t k = 1; k < count; ++k)
            if (const std::size_t t = (set + k) % count; beside[t] < beside[best])
                best = t;
        tint[set] = static_cast<std::uint8_t>(best);
    }
    return tint;
}

QString GermanList(QStringList items) {
    if (items.isEmpty())
        return {};
    const QString last = items.takeLast();
    return items.isEmpty() ? last
                           : items.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

QString GermanNumber(qint64 n) {
    // The locale is fixed, so the grouping is the same whatever the system's language: 12345
    // becomes "12.345".
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(n);
}

namespace {

// A list of block numbers counted from 1: "3", "1 und 4", "1, 2 und 4"; a
// long one shows its first few and how many there are.
QString BlockNumbers(const std::vector<qsizetype>& blocks) {
    // One more than this is still written out in full: six blocks are all listed, while seven show
    // the first five and the total.
    constexpr std::size_t Listed = 5;
    QStringList numbers;
    for (std::size_t i = 0; i < blocks.size() && i < Listed + 1; ++i)
        numbers << GermanNumber(blocks[i] + 1);
    if (blocks.size() > Listed + 1) {
        numbers.resize(Listed);
        return numbers.join(QStringLiteral(", ")) +
               QStringLiteral(", \u2026 (%1 Bl\u00F6cke)")
                   .arg(GermanNumber(static_cast<qint64>(blocks.size())));
    }
    return GermanList(numbers);
}

QString Counted(qsizetype n, const QString& one, const QString& many) {
    return GermanNumber(n) + u' ' + (n == 1 ? one : many);
}

} // namespace

namespace {

// What a partly filled block holds: "3 Bytes Text, 5 F\u00FCllbytes (0x00)".
QString FillWords(qsizetype inBlock, QStringView content) {
    return Counted(inBlock, QStringLiteral("Byte ") + content.toString(),
                   QStringLiteral("Bytes ") + content.toString()) +
           QStringLiteral(", ") +
           Counted(BlockBytes - inBlock, QStringLiteral("F\u00FCllbyte (0x00)"),
                   QStringLiteral("F\u00FCllbytes (0x00)"));
}

} // namespace

QString BlockPlace(qsizetype block, qsizetype blocks, qsizetype contentBytes, QStringView content) {
    QStringList parts;
    parts << QStringLiteral("Block %1 von %2").arg(GermanNumber(block + 1), GermanNumber(blocks));
    const qsizetype first = block * BlockBytes;
    // The clamp covers blocks wholly before or past the end of the content. With 11 content bytes,
    // block 1 starts at byte 8 and holds 3, shown as bytes 9 to 11 with 5 fill bytes; a block with
    // none shows its number alone.
    const qsizetype inBlock = std::clamp<qsizetype>(contentBytes - first, 0, BlockBytes);
    if (inBlock == BlockBytes)
        parts << QStringLiteral("Bytes %1\u2013%2")
                     .arg(GermanNumber(first + 1), GermanNumber(first + BlockBytes));
    else if (inBlock > 0)
        parts << (inBlock == 1 ? QStringLiteral("Byte %1").arg(GermanNumber(first + 1))
                               : QStringLiteral("Bytes %1\u2013%2")
                                     .arg(GermanNumber(first + 1), GermanNumber(first + inBlock)))
              << FillWords(inBlock, content);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString PassBlocks::Describe(qsizetype block, bool cipherBytes) const {
    QStringList parts;
    if (!cipherBytes) {
        parts << BlockPlace(block, Blocks(), plaintextBytes);
    } else {
        // The ciphertext has all 8 bytes of a block, the last one too.
        parts << BlockPlace(block, Blocks(), Blocks() * BlockBytes);
        if (const qsizetype inBlock = plaintextBytes - block * BlockBytes;
            inBlock > 0 && inBlock < BlockBytes)
            parts << QStringLiteral("8 Bytes Chiffretext aus ") + FillWords(inBlock, u"Text");
    }

    if (const int set = SetOf(block); set >= 0) {
        std::vector<qsizetype> others;
        // A set has at least two members, so leaving out the block itself never empties the list.
        std::copy_if(SetBegin(set), SetEnd(set), std::back_inserter(others),
                     [block](qsizetype b) { return b != block; });
        parts << QStringLiteral("gleiche Gruppe %1: wie Block ").arg(set + 1) +
                     BlockNumbers(others);
    }
    if (Changed(block))
        parts << QStringLiteral("ge\u00E4ndert seit dem letzten Lauf");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString PassBlocks::Summary() const {
    QString summary =
        Counted(Blocks() * BlockBytes, QStringLiteral("Byte"), QStringLiteral("Bytes")) +
        (Blocks() == 1 ? QStringLiteral(" in 1 Block")
                       : QStringLiteral(" in %1 Bl\u00F6cken").arg(GermanNumber(Blocks())));
    if (Blocks() == 0)
        return summary;
    if (EqualSets() == 0) {
        summary += QStringLiteral("; keine gleichen Bl\u00F6cke");
    } else {
        constexpr qsizetype ListedSets = 8;
        QStringList sets;
        for (int set = 0; set < EqualSets() && set < ListedSets; ++set)
            sets << BlockNumbers(std::vector<qsizetype>(SetBegin(set), SetEnd(set)));
        if (EqualSets() > ListedSets)
            sets
                << QStringLiteral("%1 weitere Gruppen").arg(GermanNumber(EqualSets() - ListedSets));
        summary += QStringLiteral("; gleiche Bl\u00F6cke: ") + sets.join(QStringLiteral("; "));
    }
    // The count is 0 both when there was no earlier ciphertext and when no block differs, so the
    // summary is silent in either case.
    if (changedCount > 0)
        summary += QStringLiteral("; seit dem letzten Lauf ge\u00E4ndert: ") +
                   Counted(changedCount, QStringLiteral("Block"), QStringLiteral("Bl\u00F6cke"));
    return summary;
}
