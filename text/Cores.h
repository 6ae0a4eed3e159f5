#pragma once

// The processor cores this process may run on: those of its affinity mask
// where the system has one (taskset, a container's share), else all the
// machine has; at least 1.
unsigned UsableCores();
