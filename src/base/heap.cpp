/*
 * Reads glibc's malloc counters and caps its arenas; with another C library it reports 0 and
 * changes nothing.
 */
#include "base/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

std::size_t heapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
#else
  return 0;
#endif
}

void limitHeapArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace base
