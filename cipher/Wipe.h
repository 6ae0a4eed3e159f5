#pragma once

#include <cstddef>

// Overwrites n bytes at p with zeros in a way the compiler may not drop as
// dead stores, even when the storage is given up right afterwards. For key
// material only; plaintext and ciphertext are released as they are.
void Wipe(void* p, std::size_t n);
