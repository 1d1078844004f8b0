#pragma once
// The program's heap on huge pages (2 MB) where the system offers them on
// request, as the large blocks are (largeblock.h): the first write to a 4 KB
// page of new memory costs a page fault, tens of microseconds on a virtual
// machine, and a start of the main window writes several megabytes of new
// heap; on huge pages that is a handful of faults.
//
// Called once at the program's start, before its own objects are made;
// later calls do nothing. The heap is made to reach headroom bytes beyond
// what it holds (address space only: a page takes memory when first written),
// the part of it from the next 2 MB boundary on is marked for huge pages, and
// the heap's next blocks start at that boundary. The heap then keeps that
// much free room when it shrinks, so that its top stays on huge pages (so up
// to that much freed memory stays the program's). 16 MB hold what a start
// of the main window writes (about 4 MB) with the window's picture of a
// full-HD screen (8 MB); the heap's growth beyond them is in pages of 4 KB
// again. The first 6 MB of the huge pages (about what a start writes there)
// are mapped ahead on a thread of their own, so that the thread of the
// start does not wait for their zeroing at its first write to each. On a
// system without huge pages on request nothing changes.
#include <cstddef>

void UseHugePagesForHeap(std::size_t headroom = std::size_t(16) << 20);

// How much of the heap lies on huge pages (0 when UseHugePagesForHeap found
// none to be had or was not called).
std::size_t HeapBytesOnHugePages();

// How much of it, from its start, is mapped ahead (0 as above).
std::size_t HeapBytesMappedAhead();
