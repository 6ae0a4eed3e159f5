#include "XPlaintextTooLong.h"

const char* XPlaintextTooLong::what() const noexcept {
    return "plaintext longer than 4294967288 bytes";
}
