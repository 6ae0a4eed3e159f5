#include "XNoIDEAKey.h"

const char* XNoIDEAKey::what() const noexcept {
    return "Kein IDEA-Schl\xFC"
           "ssel gesetzt!";
}
