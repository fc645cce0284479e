// Giving freed memory back to the system. The C library keeps freed blocks for
// the next allocation; after a large working set is gone (a video decoded on
// several threads, each with its own allocation arena, or a scene's pictures)
// it may keep tens of megabytes that nothing will use again soon.
#pragma once

#include <cstddef>

namespace engine {

/// Makes every large block (a picture, a sound, a decoder's buffers: 256 kB or more) a mapping of
/// its own that goes back to the system the moment it is freed. By default the C library raises
/// that threshold to the largest block freed so far, so after one 11 MB picture was decoded and
/// freed, every later picture and texture came from the heap, and the heap kept the holes they
/// left (30 MB on the menu). Call once at start, before other threads run.
void KeepLargeBlocksSeparate();

/// Returns the free pages of every allocation arena to the system where the C library allows it
/// (glibc's malloc_trim); elsewhere does nothing. Takes a few milliseconds after large frees:
/// call it when a large working set has just gone, not every frame.
void ReturnFreedMemory();

}  // namespace engine
