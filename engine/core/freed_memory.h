// Giving freed memory back to the system. The C library keeps freed blocks for
// the next allocation; after a large working set is gone (a video decoded on
// several threads, each with its own allocation arena, or a scene's pictures)
// it may keep tens of megabytes that nothing will use again soon.
#pragma once

#include <cstddef>

namespace engine {

/// Returns the free pages of every allocation arena to the system where the C library allows it
/// (glibc's malloc_trim); elsewhere does nothing. Takes a few milliseconds after large frees:
/// call it when a large working set has just gone, not every frame.
void ReturnFreedMemory();

}  // namespace engine
