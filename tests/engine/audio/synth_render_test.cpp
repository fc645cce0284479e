// What tidelet-synth renders: levels, fades, pitch, and loops that join.
#include "synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio_test_util.h"
#include "engine/audio/audio_clip.h"
#include "wav_file.h"

namespace synth {
namespace {

Sound RenderText(const std::string& text) {
  Recipe r;
  ParseError e;
  EXPECT_TRUE(ParseRecipe(text, r, e)) << e.line << ": " << e.message;
  return Render(r);
}

double Peak(const std::vector<double>& s, size_t from = 0, size_t to = SIZE_MAX) {
  double p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

int Crossings(const Sound& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s.samples[i - 1] < 0) != (s.samples[i] < 0);
  return n;
}

TEST(SynthRender, PeaksWhereAskedAndMonoOrStereo) {
  struct Case {
    const char* header;
    int channels;
    double peakDb;
  };
  const Case cases[] = {
      {"length 0.5 s\n", 1, -3.0},
      {"length 0.5 s\nchannels 2\n", 2, -3.0},
      {"length 1 bars\nloop\n", 1, -9.0},
      {"length 0.5 s\npeak -12\n", 1, -12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Sound s = RenderText(std::string(c.header) + "instrument a triangle\ntrack t a\nnotes A4 8 E5 8\n");
    EXPECT_EQ(s.channels, c.channels);
    EXPECT_NEAR(Measure(s).peakDb, c.peakDb, 1e-9);
  }
}

TEST(SynthRender, OneShotsAreTrimmedAndFadedAtBothEnds) {
  // A note that starts at full level and a bell that rings on: both ends
  // must still come to silence.
  const Sound s = RenderText(
      "instrument a sine\n adsr 0 0 1 0\ninstrument b bell\ntrack t a\nnotes A4 0.2s\ntrack u b\nnotes E6 8\n");
  ASSERT_GT(s.Frames(), 0u);
  EXPECT_LT(std::abs(s.samples.front()), 1e-3);
  EXPECT_LT(std::abs(s.samples.back()), 1e-3);
  EXPECT_LT(Peak(s.samples, 0, 10), 0.02);
  // The bell rings well past its eighth note but is cut once it is inaudible.
  EXPECT_GT(s.Seconds(), 0.5);
  EXPECT_LT(s.Seconds(), 0.25 + 0.9 * 2.5 + 0.1);
}

TEST(SynthRender, NotesSoundAtTheirPitchAndSweep) {
  const Sound plain = RenderText("length 1 s\ninstrument a sine\ntrack t a\nnotes A4 1s\n");
  EXPECT_NEAR(Crossings(plain, 4410, 39690), 0.8 * 880, 3);

  // An octave up over the first half second, then held there.
  const Sound swept = RenderText("length 1 s\ninstrument a sine\n sweep 12 0.5s\ntrack t a\nnotes A4 1s\n");
  EXPECT_NEAR(Crossings(swept, 26460, 39690), 0.3 * 1760, 4);
}

TEST(SynthRender, SameRecipeSameSamples) {
  const std::string text =
      "channels 2\nreverb 0.3 0.5\ninstrument n noise\ninstrument m marimba\n"
      "track a n\nhumanize 0.3\nnotes C7 16 *8\ntrack b m\nnotes C5 8 G5 8\n";
  EXPECT_EQ(RenderText(text).samples, RenderText(text).samples);
}

// A loop must sound exactly like one pass in the middle of the music played
// on and on: what rings past its end starts the next pass.
TEST(SynthRender, LoopEqualsAPassOfContinuousPlay) {
  const std::string head = "tempo 120\nchannels 2\nreverb 0.3 0.3\n";
  const std::string body =
      "instrument a sine\n harmonics 0.3\n adsr 0.01 0.1 0.6 0.3\n ring 0.2\n echo 8 0.3 0.3\n"
      "instrument b triangle\n adsr 0.02 0.1 0.7 0.25\n pan 0.5\n";
  const std::string loopNotes = "track t a\nnotes C5 4 E5 4 G5 4 C6 4 | E6 2 D6 4 B5 4\n"
                                "track u b\nnotes C3 1 G2 2. G3 4\n";
  const std::string threeNotes = "track t a\nnotes C5 4 E5 4 G5 4 C6 4 | E6 2 D6 4 B5 4 *3\n"
                                 "track u b\nnotes C3 1 G2 2. G3 4 *3\n";
  const Sound loop = RenderText(head + "length 2 bars\nloop\n" + body + loopNotes);
  const Sound played = RenderText(head + "length 6 bars\n" + body + threeNotes);
  const size_t n = loop.samples.size();
  ASSERT_EQ(n, 4u * 44100 * 2);
  ASSERT_EQ(played.samples.size(), 3 * n);
  // The two are normalised differently: compare after the best-fitting gain.
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += loop.samples[i] * played.samples[n + i];
    aa += loop.samples[i] * loop.samples[i];
    bb += played.samples[n + i] * played.samples[n + i];
  }
  const double g = ab / aa;
  double err = 0;
  for (size_t i = 0; i < n; ++i) err += std::pow(g * loop.samples[i] - played.samples[n + i], 2);
  EXPECT_LT(std::sqrt(err / bb), 1e-3);
  // And the loop's start really carries the previous pass's tail.
  EXPECT_GT(Peak(loop.samples, 0, 20), 0.01);
}

TEST(SynthWav, WrittenFileReadsBackAsTheSameClip) {
  engine::testing::TempDir dir;
  const Sound s = RenderText("channels 2\nlength 0.25 s\ninstrument a kalimba\ntrack t a\nnotes E5 8\n");
  const std::string path = (dir.path() / "sub" / "kalimba.wav").string();
  std::string error;
  ASSERT_TRUE(WriteWav(s, path, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  auto clip = engine::AudioClip::Load(path, &error);
  ASSERT_TRUE(clip) << error;
  ASSERT_EQ(static_cast<size_t>(clip->samples()), s.Frames());
  for (size_t i = 0; i < s.samples.size(); i += 97) {
    EXPECT_NEAR(clip->pcm()[i], s.samples[i] * 32767.0, 0.5001) << i;
  }

  // A folder in the way of the file: the write fails and leaves nothing.
  const std::string blocked = (dir.path() / "taken").string();
  std::filesystem::create_directories(std::filesystem::path(blocked) / "inside");
  EXPECT_FALSE(WriteWav(s, blocked, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(blocked + ".part"));
}

}  // namespace
}  // namespace synth
