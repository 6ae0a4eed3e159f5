#pragma once

// The key trial's shared body on the vector paths, included by their files
// after IDEABlocksWide.h: one known block under a different key in every
// lane, through the same rounds as Encrypt's blocks. Each file derives from its
// Ops struct one with what the trial needs beyond the rounds (SSE2Trial and so
// on):
//
//   Window(high, low, r)     high shifted left by r (0 to 15) bits and low
//                            right by 16 - r, lane by lane, XORed (their bits
//                            do not meet)
//   ZeroLanes(a, b, c, d)    bit k set where the lanes of key k are 0 in all
//                            four, with the keys in the lanes as LoadKeys
//                            leaves them (below)
//
// A group is Lanes keys. LoadKeys turns their 16 bytes each into eight
// registers, register m holding word m of every key, as the key schedule
// sees them. The 52 subkeys are 16-bit windows of the 128-bit key: eight
// subkeys after eight the key turns left by 25 bits, so subkey n starts at bit
// 16 (n mod 8) + 25 (n / 8), modulo 128, from the top: in word q = that / 16,
// at bit r = that mod 16, that is word q shifted left by r and word q + 1
// (modulo 8) shifted right by 16 - r, which for r = 0 gives nothing. Each
// subkey is made from the words where the rounds take it, group by group;
// where it starts depends on its number alone, never on the key.

#include "KeyTrial.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The subkeys of Count groups of keys, a key in every lane, from the words of
// the keys; a round takes subkey n of group i as keys[n][i].
template <class Ops, int Count> class SubkeysOfLanes {
public:
    // Word m of group i's keys.
    Words<Ops> word[Count][8];

    // Subkey n of every group.
    struct Row {
        Words<Ops> key[Count];
        Words<Ops> operator[](int i) const { return key[i]; }
    };

    Row operator[](int n) const {
        const int at = (16 * n + 25 * (n / 8)) % 128;
        const int q = at / 16;
        const int r = at % 16;
        Row row;
#pragma GCC unroll 8
        for (int i = 0; i < Count; ++i)
            row.key[i] = {Ops::Window(word[i][q].v, word[i][(q + 1) % 8].v, r)};
        return row;
    }
};

// The keys at keys, Lanes of them, as eight words each: sizeof(Vec) bytes
// hold Lanes / 8 keys, one in every 128-bit half, so eight registers hold a
// group, and an 8 x 8 transpose within each half (pairs of words, then of
// pairs, then of quadruples) gives register m word m of the eight keys of
// the half. Key j of half h of the loaded registers ends up in lane 8 h + j
// of the words, which is key (Lanes / 8) j + h of the group.
template <class Ops> void LoadKeys(const std::uint8_t (*keys)[16], Words<Ops> (&word)[8]) {
    using Vec = typename Ops::Vec;
    const auto* bytes = keys[0];
    Vec r[8], a[8], b[8];
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m)
        r[m] = Ops::SwapBytes16(Ops::Load(bytes + m * sizeof(Vec)));
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        a[2 * j] = Ops::UnpackLo16(r[2 * j], r[2 * j + 1]);
        a[2 * j + 1] = Ops::UnpackHi16(r[2 * j], r[2 * j + 1]);
    }
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
        b[4 * j] = Ops::UnpackLo32(a[4 * j], a[4 * j + 2]);
        b[4 * j + 1] = Ops::UnpackHi32(a[4 * j], a[4 * j + 2]);
        b[4 * j + 2] = Ops::UnpackLo32(a[4 * j + 1], a[4 * j + 3]);
        b[4 * j + 3] = Ops::UnpackHi32(a[4 * j + 1], a[4 * j + 3]);
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        word[2 * j] = {Ops::UnpackLo64(b[j], b[j + 4])};
        word[2 * j + 1] = {Ops::UnpackHi64(b[j], b[j + 4])};
    }
}

// Count groups of Lanes keys at keys through the rounds side by side: a bit
// for each key, where it gives cipher from plain.
template <class Ops, int Count>
KOLVANE_ALWAYS_INLINE std::uint64_t
TryGroups(const std::uint8_t (*keys)[16], const std::uint8_t* plain, const std::uint8_t* cipher) {
    constexpr std::size_t Lanes = Ops::Lanes;
    SubkeysOfLanes<Ops, Count> subkeys;
#pragma GCC unroll 8
    for (int i = 0; i < Count; ++i)
        LoadKeys<Ops>(keys + i * Lanes, subkeys.word[i]);

    const auto wordAt = [](const std::uint8_t* p, int m) {
        return Words<Ops>{Ops::Splat(static_cast<std::uint16_t>(p[2 * m] << 8 | p[2 * m + 1]))};
    };
    Group<Ops> g[Count];
#pragma GCC unroll 8
    for (int i = 0; i < Count; ++i)
        g[i] = {wordAt(plain, 0), wordAt(plain, 1), wordAt(plain, 2), wordAt(plain, 3)};
    // Round by round, so that where each subkey starts is a constant of the
    // code. Under AddressSanitizer, whose red zones around the locals of eight
    // rounds laid out so would make the frame reach deeper than WipeStack
    // clears, in the loop of the block paths.
    if constexpr (AddressSanitized) {
        Rounds<Ops, Count>(g, subkeys);
    } else {
        [&]<int... Round>(std::integer_sequence<int, Round...>) {
            (Rounds<Ops, Count>(g, subkeys, Round, Round + 1), ...);
        }
        (std::make_integer_sequence<int, 8>{});
    }
    std::uint64_t found = 0;
    Finish<Ops, Count>(
        g, subkeys, [&](int i, Words<Ops> y1, Words<Ops> y2, Words<Ops> y3, Words<Ops> y4) {
            const std::uint64_t same =
                Ops::ZeroLanes((y1 ^ wordAt(cipher, 0)).v, (y2 ^ wordAt(cipher, 1)).v,
                               (y3 ^ wordAt(cipher, 2)).v, (y4 ^ wordAt(cipher, 3)).v);
            found |= same << (i * Lanes);
        });
    return found;
}

// A row's function: KeyTrial::MaxKeys keys, always as many (the dispatch
// fills a short batch up), Count groups of Lanes keys side by side at a
// time. Nothing is wiped here: the dispatch clears the frame after the call.
template <class Ops, int Count>
KOLVANE_NOINLINE std::uint64_t MatchingKeysWide(const std::uint8_t (*keys)[16], std::size_t,
                                                const std::uint8_t* plain,
                                                const std::uint8_t* cipher) {
    constexpr std::size_t Keys = Count * Ops::Lanes;
    static_assert(KeyTrial::MaxKeys % Keys == 0, "the groups take MaxKeys keys in whole passes");
    std::uint64_t found = 0;
    // Two passes in one stretch of code, so that the AVX2 row's jumps are the
    // AVX-512BW row's (AVX512BranchesMatchAVX2).
#pragma GCC unroll 2
    for (std::size_t at = 0; at < KeyTrial::MaxKeys; at += Keys)
        found |= TryGroups<Ops, Count>(keys + at, plain, cipher) << at;
    return found;
}

} // namespace
