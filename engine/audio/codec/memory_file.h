// libvorbisfile reads Ogg data held in memory through these callbacks.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace engine {

// Shared by all callbacks through their void pointer, so it must stay at one address while a
// decoder uses it. It only views the bytes, whose owner must outlive it.
struct OggMemoryFile {
  std::span<const uint8_t> bytes;
  size_t at = 0;

  static size_t Read(void* out, size_t size, size_t count, void* self) {
    auto* m = static_cast<OggMemoryFile*>(self);
    if (size == 0) return 0;
    // Counts whole items, as fread does: with 10 bytes left and items of 4, it copies 8 and
    // returns 2. The subtraction cannot wrap because Seek and Read keep `at` within the size.
    const size_t n = std::min(size * count, m->bytes.size() - m->at) / size;
    std::memcpy(out, m->bytes.data() + m->at, n * size);
    m->at += n * size;
    return n;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggMemoryFile*>(self);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->at)
                                                                     : static_cast<int64_t>(m->bytes.size());
    const int64_t to = base + offset;
    // A position equal to the size is valid, since libvorbisfile seeks to the end to learn the
    // length.
    if (to < 0 || to > static_cast<int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<OggMemoryFile*>(self)->at); }
  static constexpr ov_callbacks kCallbacks{&Read, &Seek, nullptr, &Tell};
};

}  // namespace engine
