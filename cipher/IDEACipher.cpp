#include "IDEACipher.h"

#include "HugePages.h"

IDEACipher::IDEACipher() : Len(0), Buf(nullptr) {}

IDEACipher::~IDEACipher() {
    delete[] Buf;
}

void IDEACipher::Allocate(std::uint32_t n) {
    delete[] Buf;
    // Empty while new[] runs, so a failed allocation leaves no released
    // array behind for the destructor to release again.
    Buf = nullptr;
    Len = 0;
    Buf = new std::uint8_t[n];
    Len = n;
    HugePages::Advise(Buf, n);
}
