#pragma once

// A calendar clock for IDEAKey::Clock that hands out prepared readings, one
// per call. Reading more than was prepared throws std::out_of_range, so a
// test that miscounts the clock's readings fails.

#include "cipher/IDEAKey.h"

#include <cstdint>
#include <utility>
#include <vector>

struct FakeClock {
    static inline std::vector<std::uint32_t> Readings;
    static inline std::size_t Next = 0; // readings taken so far

    static std::uint32_t Read() { return Readings.at(Next++); }

    // Puts the clock in force with these readings.
    static void Use(std::vector<std::uint32_t> readings) {
        Readings = std::move(readings);
        Next = 0;
        IDEAKey::Clock = Read;
    }

    // A generation begun at start, then key presses gaps[i] seconds apart.
    static void UseGaps(std::uint32_t start, const std::vector<std::uint32_t>& gaps) {
        std::vector<std::uint32_t> readings{start};
        for (const std::uint32_t gap : gaps)
            readings.push_back(readings.back() + gap);
        Use(std::move(readings));
    }

    static void Restore() { IDEAKey::Clock = IDEAKey::SystemClock; }
};
