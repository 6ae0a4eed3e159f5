#include "Processor.h"

bool ProcessorHas(InstructionSet set) {
#if defined(KOLVANE_X86_SIMD)
    // Ready even before the runtime's own start-up has run. The answers also
    // say no where the operating system does not save the wider registers;
    // the callers keep them (IDEABlocks.cpp for the paths, the hex text for
    // its own).
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::SSE2:
        return __builtin_cpu_supports("sse2");
    case InstructionSet::AVX2:
        return __builtin_cpu_supports("avx2");
    case InstructionSet::AVX512BW:
#if defined(KOLVANE_AVX512BW_EMULATED)
        // The tests' build whose AVX-512BW path is emulated in portable code.
        return true;
#else
        return __builtin_cpu_supports("avx512bw");
#endif
    }
    return false;
#else
    (void)set;
    return false;
#endif
}
