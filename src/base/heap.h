#pragma once
// How much the C heap holds for the program: a figure for the health line, to tell a slow leak
// (in use keeps climbing) from a heap that only keeps what it once needed.
#include <cstddef>

namespace base {

// Bytes in use by malloc now: the blocks handed out from every arena plus the ones it mapped on
// their own. 0 where the C library does not say.
std::size_t heapInUse();

}  // namespace base
