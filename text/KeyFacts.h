#pragma once

class IDEAKey;

// What the windows say of the key in force. Read from its subkeys, whose
// first eight are the words of the user key they were made from: during a
// generation, and after one given up, the user key holds other bits.

// Whether the key in force is the all-zero key.
bool ZeroKeyInForce(const IDEAKey& key);

// How many of the 64 bit pairs of the key in force are not zero: one pair
// for each key press, zero for each pause of a multiple of four seconds,
// and for each of many key presses within one second.
int NonZeroBitPairs(const IDEAKey& key);

// Whether the last generation on key took all its key presses, so that a
// new key is in force; one closed early has left the key as it was.
bool GenerationCompleted(const IDEAKey& key);
