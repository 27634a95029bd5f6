// Random listings of every instruction, written straight as listing text: labels anywhere
// (the end included), skips before anything, jumps forward and, if asked, back.
#pragma once
#include <cstdint>
#include <string>

// A listing of `count` instructions over six storage bits ($Bits0:#0 to #5, named b0 to b5),
// the system bits and the variables v0 to v2. Without `backwardJumps` every vmGoto jumps
// forward, so a scan runs each instruction at most once.
std::string RandomListing(uint64_t seed, int count, bool backwardJumps);
