// This test program's operator new: every allocation goes through, except
// one of a chosen size on the calling thread, which fails once.
#pragma once

#include <cstddef>

namespace kelvtest {

// The next allocation of exactly `bytes` on this thread fails (0: none).
void FailNextAllocationOf(std::size_t bytes);

}  // namespace kelvtest
