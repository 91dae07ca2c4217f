#pragma once
// How much the C heap holds for the program: a figure for the health line, to tell a slow leak
// (in use keeps climbing) from a heap that only keeps what it once needed.
#include <cstddef>

namespace base {

// Bytes in use by malloc now: the blocks handed out from every arena plus the ones it mapped on
// their own. 0 where the C library does not say.
std::size_t heapInUse();

// Keeps the C heap to two arenas, the main one and one that every other task shares; called
// before any task starts. Tasks come and go all day (a save being read, files being written,
// each going live and off air): with an arena of their own each, every arena kept the most its
// tasks ever held, pinned by what outlived them, and the resident memory rose in steps.
void limitHeapArenas();

}  // namespace base
