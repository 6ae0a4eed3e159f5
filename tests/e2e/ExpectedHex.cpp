// Prints the hex text the main window must show for the bytes on standard
// input under the all-zero key: block by block through the block transform,
// formatted with printf, apart from the window's own code.
#include "cipher/IDEAEngine.h"
#include "cipher/IDEAKey.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    const IDEAKey key;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint8_t block[8] = {};
        for (std::size_t j = 0; j < 8 && i + j < text.size(); ++j)
            block[j] = static_cast<std::uint8_t>(text[i + j]);
        IDEAEngine::CipherBlock(block, block, key.EncryptSubkeys());
        for (std::uint8_t b : block)
            std::printf("0x%02X ", b);
    }
    return 0;
}
