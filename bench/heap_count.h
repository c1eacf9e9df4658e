// Counts every allocation through new in a benchmark program, so a frame's or a step's heap use can be
// read off around it (HeapAllocations() before and after). Include it in exactly one file of a program:
// it replaces the global operators.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> heapAllocations{0};
inline long HeapAllocations() { return heapAllocations.load(std::memory_order_relaxed); }
}  // namespace bench

// GCC takes the replaced operators, once inlined, for a built-in new paired with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  bench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
