#include "Processor.h"

bool ProcessorHas(InstructionSet set) {
#if defined(KOLVANE_X86_SIMD)
    // The answers are read once, here, before anything else may have asked;
    // they also say no where the operating system does not save the wider
    // registers.
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::SSE2:
        return __builtin_cpu_supports("sse2");
    case InstructionSet::AVX2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::AVX512BW:
        return __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    (void)set;
    return false;
#endif
}
