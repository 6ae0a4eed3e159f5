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

// How much deeper than in a plain build frames reach under AddressSanitizer,
// whose red zones lie around the locals: the depths given to WipeStack are
// the plain build's times this.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t StackScale = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t StackScale = 2;
#else
constexpr std::size_t StackScale = 1;
#endif
#else
constexpr std::size_t StackScale = 1;
#endif

// Overwrites with zeros every vector register of this processor (on x86-64:
// the XMM, YMM and ZMM registers it has, and the AVX-512 masks), which the
// calling convention lets a call change. A register keeps what a function
// left in it after the function has returned, until other code writes there;
// a signal then copies it to the stack in the signal frame, and so does the
// first call of a lazily bound function, through the dynamic linker's
// resolver. For use beside WipeStack, after code that held key material in
// vector registers. Elsewhere than on x86-64 it does nothing.
void WipeRegisters();
