#pragma once

#include <cstdio>
#include <cstdlib>

// A broken expectation ends the run the way a crash does, so that libFuzzer
// keeps the input that caused it.
[[noreturn]] inline void FuzzFailure(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: expected %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? void() : FuzzFailure(#condition, __FILE__, __LINE__))
