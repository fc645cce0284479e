/*
 * Turns a video file into RGBA pictures on demand and its sound track into one block of PCM. Open
 * sets up the demuxer, codec and timing in Impl, and has to succeed before pictures can be asked
 * for. FrameAt then pulls frames through DecodeNext, which passes packets from the demuxer to the
 * codec, and hands those that are due to Convert; a frame that is still early waits in Impl for a
 * later call. DecodeAudio opens the file a second time and takes just the path and the hasAudio
 * flag from what Open stored.
 */
#include "engine/video/ffmpeg/ffmpeg_video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// The FFmpeg release functions take the address of a pointer and null it. In these deleters that
// is the by-value parameter, which is enough because unique_ptr drops its own copy.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

bool OpenFormat(const std::string& file, FormatPtr& out, std::string* error) {
  AVFormatContext* raw = nullptr;
  if (int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr); rc < 0) {
    if (error) *error = "cannot open " + file + ": " + AvError(rc);
    return false;
  }
  // Ownership passes on before the streams are probed, so a failure below still closes the file
  // through the caller's pointer. A failed avformat_open_input leaves nothing to close.
  out.reset(raw);
  if (int rc = avformat_find_stream_info(raw, nullptr); rc < 0) {
    if (error) *error = "cannot read the streams of " + file + ": " + AvError(rc);
    return false;
  }
  return true;
}

// Parameters are copied and the thread count is set before avcodec_open2, which reads both. The
// count stays at 1 or 2: an unknown core count of 0 gives 1, and 15 cores give 2.
bool OpenCodec(AVStream* stream, CodecPtr& out, std::string* error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    if (error) *error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return false;
  }
  out.reset(avcodec_alloc_context3(codec));
  if (!out || avcodec_parameters_to_context(out.get(), stream->codecpar) < 0) {
    if (error) *error = "cannot set up the decoder";
    return false;
  }
  // Two threads decode the app's clips (up to 1560 x 720) in real time with room to spare. Every
  // frame thread holds its own decoding context and frame pool: the library's own choice, one
  // per core, took 88 MB on a 15-core machine for one intro clip.
  out->thread_count = std::min(2u, std::max(1u, std::thread::hardware_concurrency()));
  if (int rc = avcodec_open2(out.get(), codec, nullptr); rc < 0) {
    if (error) *error = "cannot open the decoder: " + AvError(rc);
    return false;
  }
  return true;
}

}  // namespace

// Holds the state for one open file. The FFmpeg objects free themselves through their deleters,
// except the raw `scale` context, which the destructor releases.
struct FfmpegVideoDecoder::Impl {
  std::string file;
  FormatPtr format;
  CodecPtr video;
  int videoStream = -1;
  double timeBase = 0;
  double startTime = 0;
  VideoInfo info;
  PacketPtr packet{av_packet_alloc()};
  FramePtr pending{av_frame_alloc()};  // decoded, not yet due
  // True while `pending` holds a picture that was decoded but lies later than the time last asked
  // for; FrameAt must not decode over it.
  bool hasPending = false;
  bool ended = false;
  SwsContext* scale = nullptr;

  ~Impl() { sws_freeContext(scale); }

  // Seconds from the clip's start, not the stream's raw clock. With a time base of 1/1000 and a
  // start of 0.5 s, a stamp of 1500 gives 1.0. A frame without a stamp counts as 0 and is
  // therefore due at once.
  double SecondsOf(const AVFrame* frame) const {
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    return pts == AV_NOPTS_VALUE ? 0.0 : pts * timeBase - startTime;
  }

  // Decodes the next picture into `pending`; false at the end of the stream.
  bool DecodeNext() {
    while (!ended) {
      // Frames are collected before more input is sent, since one packet may yield none or
      // several. EAGAIN means that the codec wants another packet, so the send further down finds
      // room for it.
      int rc = avcodec_receive_frame(video.get(), pending.get());
      if (rc == 0) return true;
      if (rc == AVERROR_EOF) {
        ended = true;
        break;
      }
      if (rc != AVERROR(EAGAIN)) {
        ended = true;
        break;
      }
      rc = av_read_frame(format.get(), packet.get());
      // A failed read counts as the end of the input. The null packet puts the codec into
      // draining, and the following rounds collect its remaining frames until AVERROR_EOF sets
      // `ended`.
      if (rc < 0) {
        avcodec_send_packet(video.get(), nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet->stream_index == videoStream) avcodec_send_packet(video.get(), packet.get());
      // Packets of other streams are dropped here too; the reference has to be released before the
      // packet is filled again.
      av_packet_unref(packet.get());
    }
    return false;
  }

  // swscale's vector code may write past the end of a row, so it writes into
  // a padded buffer of aligned rows, and the rows are copied from there.
  std::vector<uint8_t> scratch;

  void Convert(const AVFrame* frame, Image& out) {
    // Reuses the context while size and pixel format stay the same and replaces it when they
    // change. Source and target sizes are equal, so this changes the pixel format without scaling.
    // Without a context `out` is left as it was.
    scale = sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
    if (!scale) return;
    const int row = frame->width * 4;
    // A 1560-pixel row takes 6240 bytes and is padded to 6272, the next multiple of 64.
    const int stride = FFALIGN(row, 64);
    scratch.resize(static_cast<size_t>(stride) * (frame->height + 1) + 64);
    // Moves the start up to the next 64-byte boundary: an address 16 past one is shifted by 48.
    // The 64 spare bytes in the buffer cover this shift, and the extra row absorbs writes past the
    // last one.
    uint8_t* base = scratch.data() + (64 - reinterpret_cast<uintptr_t>(scratch.data()) % 64) % 64;
    uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // Fields written directly: this file is also the video module, which uses nothing of the
    // engine's compiled code (see ffmpeg/video_module.h).
    out.width = frame->width;
    out.height = frame->height;
    out.rgba.resize(static_cast<size_t>(row) * frame->height);
    for (int y = 0; y < frame->height; ++y)
      std::memcpy(out.rgba.data() + static_cast<size_t>(y) * row, base + static_cast<size_t>(y) * stride, row);
  }
};

FfmpegVideoDecoder::FfmpegVideoDecoder() : impl_(std::make_unique<Impl>()) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

bool FfmpegVideoDecoder::Open(const std::string& file, std::string* error) {
  Impl& m = *impl_;
  m.file = file;
  if (!OpenFormat(file, m.format, error)) return false;
  m.videoStream = av_find_best_stream(m.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m.videoStream < 0) {
    if (error) *error = file + " has no video stream";
    return false;
  }
  AVStream* stream = m.format->streams[m.videoStream];
  if (!OpenCodec(stream, m.video, error)) return false;
  m.timeBase = av_q2d(stream->time_base);
  // Some streams do not begin at zero; SecondsOf subtracts this offset so that callers can count
  // from 0.
  m.startTime = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * m.timeBase : 0.0;
  m.info.width = m.video->width;
  m.info.height = m.video->height;
  // The stream's own length is in its time base and is preferred. The container's is in
  // AV_TIME_BASE units, so 5500000 becomes 5.5 seconds.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    m.info.duration = stream->duration * m.timeBase;
  else if (m.format->duration != AV_NOPTS_VALUE)
    m.info.duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
  const AVRational rate = av_guess_frame_rate(m.format.get(), stream, nullptr);
  m.info.frameRate = rate.den ? av_q2d(rate) : 0;
  m.info.hasAudio = av_find_best_stream(m.format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  if (m.info.width <= 0 || m.info.height <= 0) {
    if (error) *error = file + " has no picture size";
    return false;
  }
  return true;
}

VideoInfo FfmpegVideoDecoder::info() const { return impl_->info; }

// Runs the whole track through decoder and resampler in one call. If the file, codec or resampler
// cannot be set up, the result is empty and no reason is reported.
std::vector<int16_t> FfmpegVideoDecoder::DecodeAudio() {
  std::vector<int16_t> pcm;
  if (!impl_->info.hasAudio) return pcm;
  // A demuxer of its own, so the picture's reading position is not disturbed.
  FormatPtr format;
  if (!OpenFormat(impl_->file, format, nullptr)) return pcm;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  CodecPtr codec;
  if (index < 0 || !OpenCodec(format->streams[index], codec, nullptr)) return pcm;

  SwrContext* resample = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, AudioClip::kFrequency, &codec->ch_layout,
                          codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(resample) < 0) {
    swr_free(&resample);
    return pcm;
  }
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  auto drain = [&] {
    while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      // An upper bound on the samples per channel, as the resampler may also release some it held
      // back. The vector grows by that bound and is then cut to what arrived: room for 960 with
      // 941 written grows it by 1920 values and keeps 1882. A failed conversion keeps none.
      const int room = swr_get_out_samples(resample, frame->nb_samples);
      if (room <= 0) continue;
      const size_t at = pcm.size();
      pcm.resize(at + static_cast<size_t>(room) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data() + at)};
      const int got = swr_convert(resample, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      pcm.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) drain();
    av_packet_unref(packet.get());
  }
  // The null packet makes the codec give up its delayed frames, which the last drain collects.
  avcodec_send_packet(codec.get(), nullptr);
  drain();
  // What the resampler still holds.
  for (;;) {
    const size_t at = pcm.size();
    pcm.resize(at + 4096 * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data() + at)};
    // Null input flushes the resampler, up to 4096 samples per channel a round, until it returns
    // nothing or an error.
    const int got = swr_convert(resample, out, 4096, nullptr, 0);
    pcm.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
    if (got <= 0) break;
  }
  swr_free(&resample);
  return pcm;
}

// Returns true when a picture came due. With pictures at 0, 0.04 and 0.08, asking for 0.05 ends on
// the one at 0.04 and keeps 0.08 pending; asking for 0.06 next returns false.
bool FfmpegVideoDecoder::FrameAt(double seconds, Image& out) {
  Impl& m = *impl_;
  if (!m.video) return false;
  bool due = false;
  // Skip through every picture that is due; convert only the last of them.
  for (;;) {
    if (!m.hasPending) {
      if (!m.DecodeNext()) break;
      m.hasPending = true;
    }
    if (m.SecondsOf(m.pending.get()) > seconds && due) break;
    // An `out` that already has a width marks the first picture as shown, so callers should pass
    // the same image each time. An empty one receives the next picture even if it is early.
    if (m.SecondsOf(m.pending.get()) > seconds && out.width > 0) break;
    // The first picture shows from the start even when its time stamp is a
    // little later; any other shows once its time has come.
    due = true;
    m.Convert(m.pending.get(), out);
    m.hasPending = false;
  }
  return due;
}

bool FfmpegVideoDecoder::Seek(double seconds) {
  Impl& m = *impl_;
  if (!m.video) return false;
  const int64_t target = static_cast<int64_t>((std::max(0.0, seconds) + m.startTime) / m.timeBase);
  if (av_seek_frame(m.format.get(), m.videoStream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(m.video.get());
  m.hasPending = false;
  m.ended = false;
  return true;
}

}  // namespace engine
