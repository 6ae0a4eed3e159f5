// The block map against plain formulations: a memo's characters and their
// bytes (TextByteMap), what a cursor or selection touches, and the equal and
// changed blocks of a ciphertext with their descriptions (PassBlocks).
//
// The input: two bytes giving the number of UTF-16 units of the memo text,
// the units (the smallest values stand for line breaks, so that they come
// often), four 16-bit words for a cursor, a selection and a byte range, and
// the rest a ciphertext, whose first block may be changed for the pass
// before.

#include "Check.h"
#include "text/BlockMap.h"
#include "text/Codepage.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint16_t Word() {
        std::uint16_t w = 0;
        for (int i = 0; i < 2; ++i)
            w = static_cast<std::uint16_t>(w << 8 | (at < size ? data[at++] : 0));
        return w;
    }
};

QString MemoText(Input& in) {
    const std::size_t units = in.Word() % ((in.size - std::min(in.size, in.at)) / 2 + 1);
    static const char16_t Breaks[] = {u'\n', u'\u2028', u'\u2029'};
    QString text;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t u = in.Word();
        text += QChar(u < 3 ? Breaks[u] : u < 0x40 ? u'a' + u % 26 : u);
    }
    return text;
}

// The byte offset of every character and of the end, counted plainly.
std::vector<qsizetype> Offsets(const QString& text) {
    std::vector<qsizetype> offsets{0};
    for (const QChar c : text)
        offsets.push_back(offsets.back() + (FitOf(c.unicode()) == MemoFit::LineBreak ? 2 : 1));
    return offsets;
}

void CheckTextMap(const QString& text, Input& in) {
    const std::optional<TextByteMap> map = TextByteMap::FromMemoText(text);
    const bool byteAChar = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.isSurrogate() || FitOf(c.unicode()) == MemoFit::Removed;
    });
    FUZZ_CHECK(map.has_value() == byteAChar);
    const auto n = text.size();
    const qsizetype anchor = in.Word() % (n + 1);
    const qsizetype position = in.Word() % (n + 1);
    if (!map)
        return;

    const std::vector<qsizetype> offsets = Offsets(text);
    FUZZ_CHECK(map->Characters() == n);
    FUZZ_CHECK(map->Bytes() == offsets.back());
    for (qsizetype p = 0; p < n; ++p)
        FUZZ_CHECK((map->BytesOf(p) == Span{offsets[p], offsets[p + 1]}));

    // Bytes to characters: those whose bytes meet the range.
    const qsizetype bytes = map->Bytes();
    qsizetype first = in.Word() % (bytes + 1);
    qsizetype end = in.Word() % (bytes + 1);
    if (first > end)
        std::swap(first, end);
    Span expected;
    for (qsizetype p = 0; p < n && first < end; ++p) {
        if (offsets[p] < end && offsets[p + 1] > first) {
            if (expected.Empty())
                expected.First = p;
            expected.End = p + 1;
        }
    }
    const Span characters = map->CharactersOf({first, end});
    FUZZ_CHECK(characters.Empty() == expected.Empty());
    FUZZ_CHECK(expected.Empty() || characters == expected);

    // A cursor or selection: the selected characters, else the one behind
    // the cursor, before it at the end; their bytes lead back to them.
    const Span touched = TouchedCharacters(anchor, position, n);
    if (anchor != position) {
        FUZZ_CHECK((touched == Span{std::min(anchor, position), std::max(anchor, position)}));
    } else if (n == 0) {
        FUZZ_CHECK(touched.Empty());
    } else {
        FUZZ_CHECK(touched.End - touched.First == 1);
        FUZZ_CHECK(touched.First == (position < n ? position : n - 1));
    }
    if (!touched.Empty()) {
        const Span touchedBytes{offsets[touched.First], offsets[touched.End]};
        FUZZ_CHECK(map->CharactersOf(touchedBytes) == touched);
        const Span blocks = BlocksOfBytes(touchedBytes);
        FUZZ_CHECK(blocks.First == touchedBytes.First / 8);
        FUZZ_CHECK(blocks.End == (touchedBytes.End + 7) / 8);
    }
}

bool SameBlock(const QByteArray& a, qsizetype i, const QByteArray& b, qsizetype j) {
    return std::memcmp(a.constData() + 8 * i, b.constData() + 8 * j, 8) == 0;
}

void CheckPassBlocks(Input& in) {
    const QByteArray cipher(reinterpret_cast<const char*>(in.data + std::min(in.at, in.size)),
                            static_cast<qsizetype>(in.size - std::min(in.at, in.size)));
    const qsizetype blocks = cipher.size() / 8;
    // The pass before: none, the same, or the first block changed and one
    // block fewer.
    std::optional<QByteArray> earlier;
    const int before = cipher.isEmpty() ? 0 : static_cast<std::uint8_t>(cipher[0]) % 3;
    if (before == 1)
        earlier = cipher;
    if (before == 2 && blocks > 0) {
        earlier = cipher.left(8 * (blocks - 1));
        if (!earlier->isEmpty())
            (*earlier)[0] = static_cast<char>((*earlier)[0] ^ 1);
    }
    const qsizetype plaintextBytes =
        blocks == 0 ? 0 : 8 * blocks - (cipher.isEmpty() ? 0 : cipher.back() & 7);
    const PassBlocks pass(cipher, plaintextBytes, earlier);
    FUZZ_CHECK(pass.Blocks() == blocks);

    // Sets numbered in the order of their first blocks, each all the blocks
    // equal to it, ascending.
    std::vector<qsizetype> firstOfSet;
    qsizetype changed = 0;
    for (qsizetype b = 0; b < blocks; ++b) {
        qsizetype firstEqual = -1;
        qsizetype equals = 0;
        for (qsizetype o = 0; o < blocks; ++o) {
            if (SameBlock(cipher, b, cipher, o)) {
                if (firstEqual < 0)
                    firstEqual = o;
                ++equals;
            }
        }
        const int set = pass.SetOf(b);
        if (equals == 1) {
            FUZZ_CHECK(set == -1);
        } else {
            if (firstEqual == b) {
                FUZZ_CHECK(set == static_cast<int>(firstOfSet.size()));
                firstOfSet.push_back(b);
            }
            FUZZ_CHECK(set >= 0 && set < static_cast<int>(firstOfSet.size()));
            FUZZ_CHECK(firstOfSet[static_cast<std::size_t>(set)] == firstEqual);
            FUZZ_CHECK(pass.SetEnd(set) - pass.SetBegin(set) == equals);
            FUZZ_CHECK(std::is_sorted(pass.SetBegin(set), pass.SetEnd(set)));
            FUZZ_CHECK(std::binary_search(pass.SetBegin(set), pass.SetEnd(set), b));
        }
        const bool differs =
            earlier && (b >= earlier->size() / 8 || !SameBlock(cipher, b, *earlier, b));
        FUZZ_CHECK(pass.Changed(b) == differs);
        changed += differs;

        const QString description = pass.Describe(b);
        FUZZ_CHECK(description.startsWith(
            QStringLiteral("Block %1 von %2").arg(GermanNumber(b + 1), GermanNumber(blocks))));
        // A block with equals names its set, numbered from 1 in the order of
        // the sets' first blocks.
        FUZZ_CHECK(description.contains(QStringLiteral("gleiche Gruppe ")) == (equals > 1));
        if (equals > 1)
            FUZZ_CHECK(description.contains(
                QStringLiteral("gleiche Gruppe %1: wie Block ").arg(pass.SetOf(b) + 1)));
        FUZZ_CHECK(description.contains(QStringLiteral("ge\u00E4ndert")) == differs);
    }
    FUZZ_CHECK(pass.EqualSets() == static_cast<qsizetype>(firstOfSet.size()));
    FUZZ_CHECK(pass.ChangedBlocks() == changed);
    FUZZ_CHECK(pass.Summary().startsWith(GermanNumber(8 * blocks)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    const QString text = MemoText(in);
    CheckTextMap(text, in);
    CheckPassBlocks(in);
    return 0;
}
