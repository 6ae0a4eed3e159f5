#include "IDEACipher.h"

#include "HugePages.h"

IDEACipher::IDEACipher() : Len(0), Buf(nullptr) {}

IDEACipher::~IDEACipher() {
    delete[] Buf;
}

void IDEACipher::Allocate(std::uint32_t n) {
    // The array in hand where it has that length already, as when a text is
    // enciphered again: its contents are overwritten anyway, and the
    // allocation would cost a short text a tenth of its time.
    if (Buf != nullptr && Len == n)
        return;
    delete[] Buf;
    // Empty while new[] runs, so a failed allocation leaves no released
    // array behind for the destructor to release again.
    Buf = nullptr;
    Len = 0;
    Buf = new std::uint8_t[n];
    Len = n;
    HugePages::Advise(Buf, n);
}
