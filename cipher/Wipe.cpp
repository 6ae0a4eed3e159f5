#include "Wipe.h"

#include <cstring>

void Wipe(void* p, std::size_t n) {
#if defined(__GNUC__)
    std::memset(p, 0, n);
    // The compiler must assume that this reads the zeros, so it keeps them.
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile auto* bytes = static_cast<volatile unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = 0;
#endif
}
