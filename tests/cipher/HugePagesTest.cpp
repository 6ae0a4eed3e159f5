#include "cipher/HugePages.h"
#include "cipher/IDEACipher.h"
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uintptr_t MiB = 1 << 20;
constexpr std::uintptr_t Top = std::numeric_limits<std::uintptr_t>::max();

TEST(HugePages, AdvisedRangeIsTheArraysWholeAlignedPages) {
    struct Case {
        std::uintptr_t array;
        std::size_t n;
        std::uintptr_t begin, end; // begin == end: nothing advised
    };
    const Case cases[] = {
        {0x7f0000000000, 0, 0, 0},
        {0x7f0000000000, 2 * MiB - 1, 0, 0},
        {0x7f0000000000, 2 * MiB, 0x7f0000000000, 0x7f0000200000},
        {0x7f0000000010, 2 * MiB, 0, 0},
        {0x7f0000000010, 4 * MiB, 0x7f0000200000, 0x7f0000400000},
        {0x7f0000000010, 4 * MiB - 0x10, 0x7f0000200000, 0x7f0000200000 + 2 * MiB},
        {0x7f0000000010, 4 * MiB - 0x11, 0, 0},
        {0x7f00001ff010, 64 * MiB + 0x1000, 0x7f0000200000, 0x7f0004200000},
        // An array at the very top of the address space must not wrap round.
        {Top - 4 * MiB + 1, 4 * MiB - 1, Top - 4 * MiB + 1, Top - 2 * MiB + 1},
        {Top - 4 * MiB + 1, 4 * MiB, 0, 0},
        {Top - 0x1000, 0x1001, 0, 0},
    };
    for (const Case& c : cases) {
        const HugePages::Range r = HugePages::AdvisedRange(c.array, c.n);
        SCOPED_TRACE(testing::Message() << std::hex << "array 0x" << c.array << " n 0x" << c.n);
        if (c.begin == c.end) {
            EXPECT_EQ(r.Begin, r.End);
        } else {
            EXPECT_EQ(r.Begin, c.begin);
            EXPECT_EQ(r.End, c.end);
        }
    }
}

TEST(HugePages, AdvisedRangeNeverLeavesTheArrayAndMissesNoWholePage) {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        const std::uintptr_t array = (rng() & 0x7fffffffffff) & ~std::uintptr_t{15};
        const std::size_t n = static_cast<std::size_t>(rng() % (70 * MiB));
        const HugePages::Range r = HugePages::AdvisedRange(array, n);
        if (r.Begin == r.End) {
            // Then no aligned page fits between the array's ends.
            const std::uintptr_t first =
                (array + HugePages::PageSize - 1) & ~(HugePages::PageSize - 1);
            EXPECT_GT(first + HugePages::PageSize, array + n) << array << " " << n;
            continue;
        }
        EXPECT_GE(r.Begin, array);
        EXPECT_LE(r.End, array + n);
        EXPECT_EQ(r.Begin % HugePages::PageSize, 0u);
        EXPECT_EQ(r.End % HugePages::PageSize, 0u);
        EXPECT_LT(r.Begin - array, HugePages::PageSize);
        EXPECT_LT(array + n - r.End, HugePages::PageSize);
    }
}

#if defined(__linux__)
// The VmFlags of the mapping that holds address, from /proc/self/smaps.
std::string MappingFlags(std::uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= address && address < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

TEST(HugePages, EncryptAndDecryptAdviseTheirArrays) {
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    if (MappingFlags(reinterpret_cast<std::uintptr_t>(&MiB)).empty())
        GTEST_SKIP() << "/proc/self/smaps shows no VmFlags here";

    IDEAKey key;
    IDEAEngine engine(&key);
    const std::vector<char> plain(16 * MiB + 5, 'k');
    IDEACipher cipher;
    engine.Encrypt(plain.data(), cipher, static_cast<std::uint32_t>(plain.size()));
    char* out = nullptr;
    engine.Decrypt(cipher, out);
    const std::unique_ptr<char[]> owned(out);

    const void* arrays[] = {cipher.Buf, out};
    for (const void* array : arrays) {
        const HugePages::Range r =
            HugePages::AdvisedRange(reinterpret_cast<std::uintptr_t>(array), cipher.Len);
        ASSERT_LT(r.Begin, r.End);
        EXPECT_NE(MappingFlags(r.Begin).find(" hg"), std::string::npos) << MappingFlags(r.Begin);
        EXPECT_NE(MappingFlags(r.End - 1).find(" hg"), std::string::npos);
    }
    EXPECT_EQ(out[0], 'k');
    EXPECT_EQ(out[plain.size() - 1], 'k');
}
#endif

} // namespace
