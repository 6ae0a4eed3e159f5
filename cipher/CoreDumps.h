#pragma once

// Keeps the key material of this process out of core files: a crash writes
// no core, and other processes of the same user cannot attach to read the
// memory. For the program's start, before the first key exists; it holds for
// the rest of the process. A debugger that starts the program (gdb --args
// kolvane) still traces it. Does nothing where the system has no such switch.
void ForbidCoreDumps();
