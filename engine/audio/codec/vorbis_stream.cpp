/*
 * Decodes Ogg Vorbis bytes held in memory into interleaved 16-bit stereo, a stretch at a time.
 * Open does all the checking and hands out a stream only when every link has the same usable
 * format and there are samples to play. Seek and Read then move the single decoder position kept
 * in State, so calls on one stream must not overlap.
 */
#include "engine/audio/codec/vorbis_stream.h"

#include <SDL_endian.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/codec/memory_file.h"

namespace engine {

// The decoder keeps a pointer to `file`, and `file` views `bytes`, so a State stays where it was
// allocated and only its unique_ptr moves. Sharing ownership of `bytes` keeps the view valid for
// the stream's whole life.
struct VorbisStream::State {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  OggMemoryFile file;
  OggVorbis_File vf{};
  bool open = false;
  int channels = 2;
  std::vector<int16_t> mono;  // decoded mono frames before widening
  ~State() {
    if (open) ov_clear(&vf);
  }
};

VorbisStream::VorbisStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
VorbisStream::~VorbisStream() = default;

std::unique_ptr<VorbisStream> VorbisStream::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 std::string& error) {
  if (!bytes || bytes->empty()) {
    error = "empty file";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->bytes = std::move(bytes);
  state->file.bytes = {state->bytes->data(), state->bytes->size()};
  if (ov_open_callbacks(&state->file, &state->vf, nullptr, 0, OggMemoryFile::kCallbacks) != 0) {
    error = "not a readable Ogg Vorbis file";
    return nullptr;
  }
  // Set only after a successful open: from here each early return clears the decoder through
  // ~State, while a failed open leaves nothing to clear.
  state->open = true;
  if (!ov_seekable(&state->vf)) {
    error = "Ogg Vorbis data that cannot be sought";
    return nullptr;
  }
  // One format for every link of the file: the mixer cannot change it mid-play.
  const long links = ov_streams(&state->vf);
  const vorbis_info* first = ov_info(&state->vf, 0);
  if (!first || (first->channels != 1 && first->channels != 2) || first->rate != AudioClip::kFrequency) {
    error = "not in the clip format (44100 Hz, one or two channels)";
    return nullptr;
  }
  for (long i = 1; i < links; ++i) {
    const vorbis_info* info = ov_info(&state->vf, static_cast<int>(i));
    if (!info || info->channels != first->channels || info->rate != first->rate) {
      error = "Ogg Vorbis streams of different formats in one file";
      return nullptr;
    }
  }
  const ogg_int64_t total = ov_pcm_total(&state->vf, -1);
  if (total <= 0) {
    error = "contains no samples";
    return nullptr;
  }
  state->channels = first->channels;
  std::unique_ptr<VorbisStream> stream(new VorbisStream(std::move(state)));
  stream->frames_ = total;
  return stream;
}

bool VorbisStream::Seek(int64_t frame) {
  // Seeking to frames_ itself is allowed and leaves the stream at its end, where Read returns 0.
  frame = std::clamp<int64_t>(frame, 0, frames_);
  return ov_pcm_seek(&state_->vf, frame) == 0;
}

size_t VorbisStream::Read(int16_t* out, size_t count) {
  State& s = *state_;
  size_t done = 0;
  int link = 0;
  int failures = 0;
  // ov_read may return far less than asked for, so the loop runs until the request is filled, the
  // data ends or too many reads fail.
  while (done < count) {
    const size_t wanted = count - done;
    long got = 0;
    if (s.channels == 2) {
      got = ov_read(&s.vf, reinterpret_cast<char*>(out + 2 * done), static_cast<int>(wanted * 4),
                    SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &link);
    } else {
      s.mono.resize(wanted);
      got = ov_read(&s.vf, reinterpret_cast<char*>(s.mono.data()), static_cast<int>(wanted * 2),
                    SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &link);
    }
    if (got == 0) break;  // the end
    // Counted over the whole call and not reset by a good read; the 65th failure returns the
    // frames decoded so far.
    if (got < 0) {
      // A hole or a damaged page: go on after it, but not forever.
      if (++failures > 64) break;
      continue;
    }
    // ov_read counts bytes: 4096 of them are 1024 stereo frames or 2048 mono frames.
    const size_t frames = static_cast<size_t>(got) / (2 * static_cast<size_t>(s.channels));
    if (s.channels == 1) {
      for (size_t i = 0; i < frames; ++i) {
        out[2 * (done + i)] = s.mono[i];
        out[2 * (done + i) + 1] = s.mono[i];
      }
    }
    done += frames;
  }
  return done;
}

}  // namespace engine
