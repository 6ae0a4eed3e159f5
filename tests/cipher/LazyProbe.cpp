// A module the stack test loads afresh for each of its calls: the first call
// of KolvaneLazyProbe goes through the module's own unbound PLT entry for
// getppid, so the dynamic linker's resolver runs and saves every vector
// register in the stack of the calling thread, as the first call of any lazily
// bound function does.

#include <unistd.h>

extern "C" int KolvaneLazyProbe() {
    return static_cast<int>(getppid());
}
