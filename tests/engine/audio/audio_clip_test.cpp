/*
 * Checks that clips read from WAV and Ogg Vorbis input have the right length, level, pitch and
 * sample values, that damaged input yields null and a reason, and that an Ogg file can be streamed
 * instead of decoded. WAV input is built in memory by MakeWav and goes through a temporary file to
 * Load, or straight to Decode; Ogg input comes from fixture files. Decoded clips hold two
 * interleaved 16-bit channels at 44100 Hz, so frame i sits at pcm()[2 * i] and pcm()[2 * i + 1].
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio_test_util.h"
#include "engine/audio/codec/vorbis_stream.h"

namespace engine {
namespace {

using testing::MakeWav;
using testing::TempDir;
using testing::WriteFile;

std::string Fixture(const char* name) { return std::string(TIDELET_AUDIO_FIXTURES) + "/" + name; }

double Peak(const AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.pcm()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32768.0;
}

TEST(AudioClipWav, LengthComesFromTheSampleCount) {
  struct Case {
    const char* what;
    int rate, channels, bits;
    int64_t frames;
    int64_t expectFrames;
    int64_t slack;  // resampling may round the last frame
  };
  // Expected frames are the input count times 44100 / rate: 24000 frames at 48000 Hz give 24000 *
  // 0.91875 = 22050. The slack is 0 in each row, so the counts must match exactly.
  const Case cases[] = {
      {"mono 16-bit", 44100, 1, 16, 22050, 22050, 0},
      {"stereo 16-bit", 44100, 2, 16, 4410, 4410, 0},
      {"odd count", 44100, 1, 16, 12345, 12345, 0},
      {"stereo float", 44100, 2, 32, 8820, 8820, 0},
      {"mono 22050 Hz", 22050, 1, 16, 11025, 22050, 0},
      {"stereo 48000 Hz", 48000, 2, 16, 24000, 22050, 0},
      {"mono 96000 Hz", 96000, 1, 16, 48000, 22050, 0},
      {"mono 192000 Hz", 192000, 1, 16, 96000, 22050, 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir.path() / "known.wav";
    WriteFile(file, MakeWav(c.rate, c.channels, c.bits, c.frames,
                            [](int64_t f, int) { return 0.25 * std::sin(f * 0.05); }));
    std::string error;
    auto clip = AudioClip::Load(file.string(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "known");
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->samples(), c.expectFrames, c.slack);
    EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(clip->samples()) / 44100.0);
    // Four bytes a frame: two channels of 16-bit samples, whatever the source format was.
    EXPECT_EQ(clip->byteSize(), static_cast<size_t>(clip->samples()) * 4);
  }
}

TEST(AudioClipWav, SamplesArriveUnchangedAndMonoFeedsBothSides) {
  // MakeWav scales by 32767 and rounds, so dividing by 32767.0 here brings each integer back
  // exactly. -32768 would need a value below -1.
  const std::vector<int16_t> values = {0, 1000, -1000, 32767, -32767, 7};
  TempDir dir;
  const auto mono = dir.path() / "mono.wav";
  WriteFile(mono, MakeWav(44100, 1, 16, static_cast<int64_t>(values.size()),
                          [&](int64_t f, int) { return values[f] / 32767.0; }));
  auto clip = AudioClip::Load(mono.string(), nullptr);
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->samples(), static_cast<int64_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(clip->pcm()[2 * i], values[i]) << i;
    EXPECT_EQ(clip->pcm()[2 * i + 1], values[i]) << i;
  }

  const auto stereo = dir.path() / "stereo.wav";
  WriteFile(stereo, MakeWav(44100, 2, 16, 3, [](int64_t f, int c) { return c == 0 ? 0.5 : -0.25; }));
  clip = AudioClip::Load(stereo.string(), nullptr);
  ASSERT_TRUE(clip);
  // Indexes 4 and 5 are the left and right of the last of three frames. lround takes halves away
  // from zero, so 16383.5 becomes 16384; -8191.75 becomes -8192.
  EXPECT_EQ(clip->pcm()[4], 16384);  // lround(0.5 * 32767)
  EXPECT_EQ(clip->pcm()[5], -8192);
}

TEST(AudioClipWav, ResampledSoundKeepsItsEndAndPitch) {
  struct Case {
    int rate, bits;
  };
  TempDir dir;
  for (const Case& c : {Case{22050, 16}, Case{48000, 16}, Case{96000, 16}, Case{22050, 8}, Case{11025, 32}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits");
    const auto file = dir.path() / "tone.wav";
    // The rates in the list all divide by 5, so each tone becomes exactly 44100 / 5 = 8820 frames;
    // the 2205 frames at 11025 Hz grow fourfold.
    const int64_t frames = c.rate / 5;  // 0.2 s of 1 kHz at amplitude 0.5
    WriteFile(file, MakeWav(c.rate, 1, c.bits, frames,
                            [&](int64_t f, int) { return 0.5 * std::sin(2 * M_PI * 1000.0 * f / c.rate); }));
    auto clip = AudioClip::Load(file.string(), nullptr);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->samples(), 8820);
    const auto pcm = clip->pcm();
    // Root mean square of the left channel over frames [from, to), as a share of full scale; a
    // sine of amplitude 0.5 gives about 0.354. One cycle of 1 kHz is 44.1 frames, so the 88-frame
    // window at the end spans about two whole cycles and hardly depends on phase.
    auto rms = [&](int64_t from, int64_t to) {
      double sum = 0;
      for (int64_t i = from; i < to; ++i) sum += static_cast<double>(pcm[2 * i]) * pcm[2 * i];
      return std::sqrt(sum / static_cast<double>(to - from)) / 32768.0;
    };
    // The tone runs to the last frame: nothing of it was cut or delayed.
    EXPECT_NEAR(rms(8820 - 88, 8820), 0.5 / std::sqrt(2.0), 0.04);
    EXPECT_NEAR(rms(2000, 6000), 0.5 / std::sqrt(2.0), 0.02);
    int crossings = 0;
    // Two sign changes a cycle: 1000 Hz for 0.2 s is 200 cycles, so about 400. A wrong resampling
    // ratio would shift this count even if the level stayed right.
    for (int64_t i = 1; i < 8820; ++i) crossings += (pcm[2 * i - 2] < 0) != (pcm[2 * i] < 0);
    EXPECT_NEAR(crossings, 400, 4);
  }
}

TEST(AudioClipOgg, FixturesDecodeToTheirLength) {
  struct Case {
    const char* file;
    double seconds;
  };
  for (const Case& c : {Case{"tone_mono_44k.ogg", 0.25}, Case{"chord_stereo_48k.ogg", 0.5}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    auto clip = AudioClip::Load(Fixture(c.file), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->length(), c.seconds, 0.001);
    // Made at half scale: a decoder that drops or doubles the gain shows here.
    EXPECT_NEAR(Peak(*clip), 0.5, 0.05);
  }
}

TEST(AudioClipLoad, UndecodableFilesGiveNullAndAReason) {
  std::vector<uint8_t> wav = MakeWav(44100, 1, 16, 1000, [](int64_t, int) { return 0.1; });
  std::vector<uint8_t> ogg;
  {
    std::ifstream in(Fixture("tone_mono_44k.ogg"), std::ios::binary);
    ogg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The cases below copy the first 60 bytes, so a fixture that could not be read must stop the
  // test here.
  ASSERT_GT(ogg.size(), 200u);
  // The helpers patch MakeWav's 44-byte header in place: the channel count is at bytes 22 and 23,
  // the data length at 40 to 43. A change to that layout would make them damage something else.
  auto withChannels = [&](uint16_t channels) {
    auto bytes = wav;
    bytes[22] = static_cast<uint8_t>(channels);
    bytes[23] = static_cast<uint8_t>(channels >> 8);
    return bytes;
  };
  auto withVorbisDamaged = [&] {
    auto bytes = ogg;
    // Starting at 40 keeps the signature at the front, so the input still looks like Ogg. XOR with
    // a nonzero value changes each byte it touches.
    for (size_t i = 40; i < bytes.size(); i += 3) bytes[i] ^= 0x5A;
    return bytes;
  };
  // The reader allocates what the data chunk claims: 4.2 GB for a small file.
  auto withDataClaiming4GB = [&] {
    auto bytes = wav;
    const uint8_t huge[4] = {0x74, 0x22, 0x00, 0xfb};
    std::copy(huge, huge + 4, bytes.begin() + 40);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"WAV whose data claims 4 GB", withDataClaiming4GB()},
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"WAV header cut", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
      {"WAV with no channels", withChannels(0)},
      {"Ogg cut after its first page", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)},
      {"Ogg with damaged pages", withVorbisDamaged()},
      {"Ogg signature on garbage", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir.path() / "bad.wav";
    WriteFile(file, c.bytes);
    std::string error;
    EXPECT_EQ(AudioClip::Load(file.string(), &error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    // Cleared so that Load's reason cannot satisfy the check on Decode.
    error.clear();
    EXPECT_EQ(AudioClip::Decode(c.bytes, "bad", &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_EQ(AudioClip::Decode(withDataClaiming4GB(), "huge", &error), nullptr);
  EXPECT_NE(error.find("chunk 'data' claims 4211090036 bytes, 2000 follow"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(AudioClip::Load((dir.path() / "missing.ogg").string(), &error), nullptr);
  EXPECT_NE(error.find("missing.ogg"), std::string::npos);
  // Without a place for the reason the call still fails quietly.
  EXPECT_EQ(AudioClip::Load((dir.path() / "missing.ogg").string(), nullptr), nullptr);
}

// Clips may come from files the app did not make; damage anywhere in one must
// end in a refusal, never in a crash or a clip of nothing.
TEST(AudioClipLoad, DamagedFilesAreRefusedOrDecodedNeverCrash) {
  std::vector<std::vector<uint8_t>> originals;
  for (const char* name : {"tone_mono_44k.ogg", "chord_stereo_48k.ogg"}) {
    std::ifstream in(Fixture(name), std::ios::binary);
    originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  originals.push_back(MakeWav(22050, 2, 16, 2000, [](int64_t f, int) { return 0.3 * std::sin(f * 0.1); }));
  originals.push_back(MakeWav(8000, 1, 8, 500, [](int64_t f, int) { return 0.3 * std::sin(f * 0.2); }));
  // A fixed seed makes the same damage on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps modulo 2^32 by definition.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int refused = 0;
  for (const auto& original : originals) {
    ASSERT_FALSE(original.empty());
    // 500 rounds reach the damaged headers that bring weaker Vorbis decoders down.
    for (int round = 0; round < 500; ++round) {
      std::vector<uint8_t> bytes = original;
      const int flips = 1 + static_cast<int>(next() % 16);
      // Since C++17 the right side of an assignment is evaluated first, so the new byte is drawn
      // before its position. Changing the number or order of draws changes the input of later
      // rounds.
      for (int k = 0; k < flips; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next() >> 24);
      // The new size is 0 to size - 1, so a cut takes at least one byte and may leave nothing.
      if (next() % 4 == 0) bytes.resize(next() % bytes.size());
      std::string error;
      auto clip = AudioClip::Decode(bytes, "damaged", &error);
      // Either outcome passes, since the damage may write back the value already there. A clip
      // must then hold frames, and a refusal must give a reason.
      if (clip) {
        EXPECT_GT(clip->samples(), 0);
      } else {
        EXPECT_FALSE(error.empty());
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(AudioClipPcm, OddSampleCountDropsTheHalfFrame) {
  auto clip = AudioClip::FromPcm("x", {1, 2, 3, 4, 5});
  EXPECT_EQ(clip->samples(), 2);
  EXPECT_EQ(clip->pcm().size(), 4u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Music loaded for play stays compressed, and streams exactly the samples a whole decode gives.
TEST(AudioClipStream, ALongOggStaysCompressedAndStreamsTheDecodedSamples) {
  const std::string file = Fixture("tone_mono_44k.ogg");
  std::string error;
  auto whole = AudioClip::Load(file, &error);
  ASSERT_TRUE(whole) << error;
  // A size limit of 0 lets even this quarter-second fixture stream; with the default limit it is
  // decoded whole, as the next test shows.
  auto streamed = AudioClip::LoadForPlay(file, &error, 0);
  ASSERT_TRUE(streamed) << error;
  ASSERT_TRUE(streamed->streamed());
  EXPECT_TRUE(streamed->pcm().empty());
  EXPECT_EQ(streamed->samples(), whole->samples());
  EXPECT_EQ(streamed->byteSize(), std::filesystem::file_size(file));
  EXPECT_EQ(streamed->name(), whole->name());

  auto stream = streamed->OpenStream();
  ASSERT_TRUE(stream);
  // Room for 32 frames more than expected, so a stream that runs too long shows up in the count.
  // Read counts frames while the buffer counts samples, hence the factor of 2.
  std::vector<int16_t> read(static_cast<size_t>(whole->samples()) * 2 + 64);
  size_t got = 0;
  // In device-buffer sized pieces, as the mixer asks.
  while (size_t n = stream->Read(read.data() + 2 * got, std::min<size_t>(1024, read.size() / 2 - got))) got += n;
  ASSERT_EQ(static_cast<int64_t>(got), whole->samples());
  read.resize(got * 2);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), whole->pcm().begin()));

  // Seeking near the end leaves just the rest.
  ASSERT_TRUE(stream->Seek(whole->samples() - 10));
  // Room for 100 frames. Only 10 are left, so the first Read comes back short and the next one
  // reports the end with 0.
  std::vector<int16_t> tail(200);
  EXPECT_EQ(stream->Read(tail.data(), 100), 10u);
  EXPECT_EQ(stream->Read(tail.data(), 100), 0u);
}

TEST(AudioClipStream, ShortOrForeignFilesAreDecodedWhole) {
  std::string error;
  auto shortTune = AudioClip::LoadForPlay(Fixture("tone_mono_44k.ogg"), &error);
  ASSERT_TRUE(shortTune) << error;
  EXPECT_FALSE(shortTune->streamed()) << "below the size that streams";
  auto otherRate = AudioClip::LoadForPlay(Fixture("chord_stereo_48k.ogg"), &error, 0);
  ASSERT_TRUE(otherRate) << error;
  EXPECT_FALSE(otherRate->streamed()) << "48 kHz needs SDL's converter";
  EXPECT_FALSE(otherRate->pcm().empty());
  EXPECT_EQ(AudioClip::LoadForPlay(Fixture("missing.ogg"), &error, 0), nullptr);
  EXPECT_NE(error.find("missing.ogg"), std::string::npos);
}

}  // namespace
}  // namespace engine
