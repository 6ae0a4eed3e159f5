#pragma once

// The one question the program asks about the processor: whether it, with the
// operating system, can run code for an instruction set. Code with a faster
// form for wider instruction sets compiles that form only where the build
// defines KOLVANE_X86_SIMD (x86 with GCC or Clang), each in a file of its own
// built with that instruction set, and runs it only where this says yes.

enum class InstructionSet { SSE2, AVX2, AVX512BW };

// False for every set in a build without KOLVANE_X86_SIMD.
bool ProcessorHas(InstructionSet set);
