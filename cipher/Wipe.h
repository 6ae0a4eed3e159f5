#pragma once

#include <cstddef>

// Overwrites n bytes at p with zeros in a way the compiler may not drop as
// dead stores, even when the storage is given up right afterwards. For key
// material only; plaintext and ciphertext are released as they are.
void Wipe(void* p, std::size_t n);

// Overwrites with zeros the n bytes of stack just below the caller's frame
// (at most 32 KiB), where a function that the caller has just called kept
// its locals. The compiler spills registers holding subkeys into stack slots
// that no Wipe in the function itself reaches; calling this after it returns
// clears them, whatever the compiler made of the frame.
void WipeStack(std::size_t n);

// The most WipeStack clears (the 32 KiB above).
constexpr std::size_t WipeStackMost = 32 * 1024;

// Whether this build runs under AddressSanitizer, whose red zones around the
// locals make frames reach deeper than the depths the callers of WipeStack
// know from a plain build: twice as deep for the scalar rounds, and for the
// vector paths, which hold arrays of registers, several times (19 KiB on
// AVX-512BW as GCC 12 builds it), so that there they clear WipeStackMost.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif
constexpr std::size_t StackScale = AddressSanitized ? 2 : 1;

// How deep a path's WipeStack clears, from what the stack test finds its
// frames reach in a plain build; under AddressSanitizer, whose red zones
// make them reach further, the most WipeStack clears.
constexpr std::size_t WipeDepth(std::size_t plainBuild) {
    return AddressSanitized ? WipeStackMost : plainBuild;
}

// Overwrites with zeros every vector register of this processor (on x86-64:
// the XMM, YMM and ZMM registers it has, and the AVX-512 masks), which the
// calling convention lets a call change. A register keeps what a function
// left in it after the function has returned, until other code writes there;
// a signal then copies it to the stack in the signal frame, and so does the
// first call of a lazily bound function, through the dynamic linker's
// resolver. For use beside WipeStack, after code that held key material in
// vector registers. Elsewhere than on x86-64 it does nothing.
void WipeRegisters();
