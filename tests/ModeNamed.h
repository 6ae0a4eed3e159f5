#pragma once

#include "text/PictureModes.h"

#include <cstddef>
#include <string_view>

// The place of a mode in the table of modes, for the tests of what only
// that mode does; past the end for a name the table lacks.
inline std::size_t ModeNamed(std::string_view name) {
    std::size_t m = 0;
    while (m < PictureModes().size() && PictureModes()[m].Name != name)
        ++m;
    return m;
}
