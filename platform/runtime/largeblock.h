#pragma once
// Zero-filled memory blocks of many megabytes (a scanned page) straight from
// the system, in huge pages where the system offers them on request, so that
// filling one costs a few page faults instead of one per 4 KB.
#include <cstddef>

// nullptr when the system has no room.
void *allocateLargeBlock(std::size_t bytes);
// Frees a block of allocateLargeBlock with the size it was asked with.
void freeLargeBlock(void *block, std::size_t bytes);
