// Prints the hex text the main window must show for the bytes on standard
// input under the all-zero key.
#include "tests/ExpectedHex.h"

#include <iostream>
#include <iterator>
#include <string>

int main() {
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    const IDEAKey key;
    std::cout << ExpectedHexBytes(text.data(), text.size(), key);
    return 0;
}
