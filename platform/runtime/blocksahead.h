#pragma once
// Large blocks (see largeblock.h) made ahead on a thread of their own: on a
// machine where the first write to fresh memory is slow (the system maps and
// zeroes each page only then, in the writing thread), a pool that grows by
// hundreds of megabytes takes its chunks with their pages already mapped,
// while the next ones are made on another core. Blocks of one size are made
// ahead, the size first asked for, two at a time; they stay ready until
// taken.
#include <cstddef>

// A zero-filled block of bytes, its pages already mapped when one was ready
// (else a block of allocateLargeBlock); the next one is made ahead. Freed
// with freeLargeBlock. nullptr when the system has no room.
void *takeBlockMadeAhead(std::size_t bytes);

// The blocks of this size ready to be taken (for tests).
int blocksMadeAhead(std::size_t bytes);
