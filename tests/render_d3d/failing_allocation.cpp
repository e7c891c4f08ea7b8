/*
 * Every global new goes through Allocate, which fails once when the size equals the size armed for
 * this thread. The throwing forms turn that nullptr into std::bad_alloc, and the nothrow forms
 * return it as is. Every delete form releases with std::free, which matches the malloc in
 * Allocate.
 */
#include "tests/render_d3d/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t g_FailingSize = 0;

void* Allocate(std::size_t n) {
  // Size 0 never arms a failure. The armed size is cleared before returning, so only the first
  // matching request on this thread fails.
  if (n != 0 && n == g_FailingSize) {
    g_FailingSize = 0;
    return nullptr;
  }
  // A zero-byte request gets one byte, so that a null return from malloc(0) is not taken for a
  // failed allocation.
  return std::malloc(n ? n : 1);
}

}  // namespace

namespace kelvtest {

void FailNextAllocationOf(std::size_t bytes) { g_FailingSize = bytes; }

}  // namespace kelvtest

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
