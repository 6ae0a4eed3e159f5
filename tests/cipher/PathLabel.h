#pragma once

#include "cipher/IDEABlocks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

// A path's own name, cut to what a test name may hold ("AVX-512BW" -> "AVX512BW").
inline std::string PathLabel(const ::testing::TestParamInfo<IDEABlocks::Path>& info) {
    std::string label;
    for (const char* c = info.param->Name; *c != 0; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            label += *c;
    return label;
}

namespace IDEABlocks {
// A path in test output by its name, not its address.
inline void PrintTo(Path path, std::ostream* out) {
    *out << path->Name;
}
} // namespace IDEABlocks
