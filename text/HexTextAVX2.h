#pragma once

#include <cstdint>

// The hex text's groups (HexGroup.h) of a leading
// run of whole 16-byte pieces of in, written to out; returns how many bytes
// it has done, the rest is left to the caller. Only for a processor with
// AVX2, in a build with KOLVANE_X86_SIMD.
std::uint32_t HexGroupsAVX2(const std::uint8_t* in, std::uint32_t n, char16_t* out);
