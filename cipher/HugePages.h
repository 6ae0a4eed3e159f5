#pragma once

#include <cstddef>
#include <cstdint>

// Large arrays come fresh from the kernel (glibc maps them on their own), and
// touching a fresh page costs a fault per 4 KiB. Where the system offers
// transparent huge pages on request, one fault then fills 2 MiB.
namespace HugePages {

constexpr std::size_t PageSize = std::size_t{2} << 20;

// The part [Begin, End) of an array that the advice covers: its whole
// 2 MiB-aligned pages, never a byte outside the array; empty (Begin == End)
// when there is none. An array of 4 MiB always holds one, a smaller one may;
// wherever it does, the advice pays as soon as its pages are fresh.
struct Range {
    std::uintptr_t Begin;
    std::uintptr_t End;
};
Range AdvisedRange(std::uintptr_t array, std::size_t n);

// Asks for huge pages on AdvisedRange of the n bytes at array, before they are
// first written. Linux only; elsewhere, and where the system refuses, it does
// nothing. The array's contents and its ownership stay as they are.
void Advise(void* array, std::size_t n);

} // namespace HugePages
