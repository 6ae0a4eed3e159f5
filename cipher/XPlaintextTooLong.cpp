#include "XPlaintextTooLong.h"

const char* XPlaintextTooLong::what() const noexcept {
    return "Klartext zu lang (h\xF6"
           "chstens 4294967288 Bytes)!";
}
