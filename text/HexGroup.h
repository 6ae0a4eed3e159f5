#pragma once

// One byte's group in the hex text: "0x", the byte's two hexadecimal digits,
// upper case, and a blank. The layout's fixed characters stand in their
// columns; the digits' columns hold 0.
inline constexpr char HexDigits[] = "0123456789ABCDEF";
inline constexpr char HexGroupLayout[] = {'0', 'x', 0, 0, ' '};
inline constexpr int HexHighDigitColumn = 2;
inline constexpr int HexLowDigitColumn = 3;
