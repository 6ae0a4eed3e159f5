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

// Never inlined, so that its frame lies where the callee's lay. Without
// AddressSanitizer's red zones around the area, whose bytes it would not
// clear.
#if defined(__GNUC__)
__attribute__((noinline, no_sanitize_address))
#endif
void WipeStack(std::size_t n) {
    constexpr std::size_t Most = 32 * 1024;
    // This runs after every Encrypt and Decrypt. Above 2 KiB glibc's memset
    // turns to rep stosb, which starts slowly on many processors; in pieces
    // of 2 KiB, called through a pointer so that the compiler does not
    // expand them into rep stos itself, it keeps to vector stores.
    constexpr std::size_t Piece = 2 * 1024;
    static void* (*const volatile set)(void*, int, std::size_t) = std::memset;
    unsigned char area[Most];
    if (n > Most)
        n = Most;
    // The stack grows downwards: the top of the area borders on the caller.
    for (std::size_t at = Most - n; at < Most; at += Piece)
        set(area + at, 0, Most - at < Piece ? Most - at : Piece);
}
