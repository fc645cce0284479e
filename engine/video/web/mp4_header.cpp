#include "engine/video/web/mp4_header.h"

#include <cstdint>
#include <string_view>

#include "engine/core/file_io.h"

namespace engine {
namespace {

// Videos the app plays are a few megabytes; anything far larger is not one of them.
constexpr std::size_t kMaxFileBytes = std::size_t{512} * 1024 * 1024;

uint64_t Big(std::string_view data, std::size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(data[at + i]);
  return v;
}

// One box: its type and its body (what follows the size and type).
struct Box {
  std::string_view type;
  std::string_view body;
};

// Splits `data` into boxes; false when one claims more than is there.
template <typename Visit>
bool ForEachBox(std::string_view data, Visit visit) {
  std::size_t at = 0;
  while (at + 8 <= data.size()) {
    uint64_t size = Big(data, at, 4);
    std::size_t head = 8;
    if (size == 1) {
      if (at + 16 > data.size()) return false;
      size = Big(data, at + 8, 8);
      head = 16;
    } else if (size == 0) {
      size = data.size() - at;  // runs to the end
    }
    if (size < head || size > data.size() - at) return false;
    if (!visit(Box{data.substr(at + 4, 4), data.substr(at + head, size - head)})) return true;
    at += size;
  }
  return true;
}

// Reads a track: its kind from "mdia/hdlr", its size from "tkhd".
bool ReadTrack(std::string_view trak, Mp4Header* out) {
  std::string_view handler;
  int width = 0, height = 0;
  bool ok = ForEachBox(trak, [&](const Box& box) {
    if (box.type == "tkhd" && !box.body.empty()) {
      // Width and height (16.16 fixed point) end the box in both versions.
      const std::size_t at = box.body[0] == 1 ? 88 : 76;
      if (box.body.size() >= at + 8) {
        width = static_cast<int>(Big(box.body, at, 4) >> 16);
        height = static_cast<int>(Big(box.body, at + 4, 4) >> 16);
      }
    } else if (box.type == "mdia") {
      return ForEachBox(box.body, [&](const Box& inner) {
        if (inner.type == "hdlr" && inner.body.size() >= 12) handler = inner.body.substr(8, 4);
        return true;
      });
    }
    return true;
  });
  if (!ok) return false;
  if (handler == "soun") out->hasAudio = true;
  if (handler == "vide" && out->width == 0 && width > 0 && height > 0) {
    out->width = width;
    out->height = height;
  }
  return true;
}

}  // namespace

bool ReadMp4Header(const std::string& file, Mp4Header* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = file + ": " + why;
    return false;
  };
  const FileRead read = FileIO::Read(file, kMaxFileBytes);
  if (read.status == ReadStatus::Missing) return fail("no such file");
  if (!read.ok()) return fail(read.error);
  const std::string_view data(read.bytes);
  Mp4Header header;
  bool haveMovie = false, whole = true;
  const bool boxesOk = ForEachBox(data, [&](const Box& box) {
    if (box.type != "moov") return true;
    whole = ForEachBox(box.body, [&](const Box& inner) {
      if (inner.type == "mvhd" && !inner.body.empty()) {
        const bool v1 = inner.body[0] == 1;
        const std::size_t at = v1 ? 20 : 12;  // past version, flags and the two dates
        if (inner.body.size() < at + (v1 ? 12 : 8)) return false;
        const uint64_t scale = Big(inner.body, at, 4);
        const uint64_t length = Big(inner.body, at + 4, v1 ? 8 : 4);
        if (scale == 0) return false;
        header.duration = static_cast<double>(length) / static_cast<double>(scale);
        haveMovie = true;
      } else if (inner.type == "trak") {
        if (!ReadTrack(inner.body, &header)) return false;
      }
      return true;
    });
    return false;  // one movie box is all there is to read
  });
  if (!boxesOk || !whole) return fail("not a whole MP4 file (a box runs past its end)");
  if (!haveMovie) return fail("no movie header (not an MP4 file?)");
  *out = header;
  return true;
}

}  // namespace engine
