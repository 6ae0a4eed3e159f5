#include "CoreDumps.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

void ForbidCoreDumps() {
#if defined(__linux__)
    // Not dumpable: the kernel writes no core for it, and /proc and ptrace
    // refuse its memory to the user's other processes.
    (void)prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
