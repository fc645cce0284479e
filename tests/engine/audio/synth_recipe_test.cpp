// The recipe reader of tidelet-synth (tools/synth), which makes the built-in
// sounds this engine plays.
#include "recipe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace synth {
namespace {

// A name is a letter, an optional # or b, and an octave, tuned in equal temperament from A4 = 440
// Hz. C#5 lies four semitones above A4, so it is 440 * 2^(4/12) = 554.3653, and Db5 must give the
// same figure. The octave number changes at C, which puts C4 below A4, and lower-case letters are
// accepted.
TEST(SynthPitch, NamesToHertz) {
  struct Case {
    const char* name;
    double hz;
  };
  const Case cases[] = {{"A4", 440.0},    {"C4", 261.6256}, {"C#5", 554.3653}, {"Db5", 554.3653},
                        {"Bb3", 233.0819}, {"c-1", 8.1758},  {"B9", 15804.27},  {"E2", 82.4069}};
  for (const Case& c : cases) {
    double hz = 0;
    ASSERT_TRUE(ParsePitch(c.name, hz)) << c.name;
    // The tolerance is relative because the expected figures are rounded: it allows about 0.16 Hz
    // at B9 but under 0.0001 Hz at c-1.
    EXPECT_NEAR(hz, c.hz, c.hz * 1e-5) << c.name;
  }
  // C10 and C-2 fall just outside the accepted octaves, Cb and C# lack an octave, and R is a rest
  // in a notes line, so it is no pitch here.
  for (const char* bad : {"", "C", "H4", "C10", "C-2", "Cb", "C#", "A4x", "4A", "R"}) {
    double hz;
    EXPECT_FALSE(ParsePitch(bad, hz)) << bad;
  }
}

TEST(SynthNoteValue, LengthsInBeats) {
  struct Case {
    const char* token;
    double beats;
  };
  // A beat is a quarter note, so value n lasts 4/n beats. A dot adds half, t keeps two thirds and
  // + joins parts: "8t" is 0.5 * 2/3 = 1/3, and "4.+16" is 1.5 + 0.25 = 1.75.
  const Case cases[] = {{"1", 4}, {"2", 2}, {"4", 1}, {"8", 0.5}, {"16", 0.25}, {"64", 1.0 / 16},
                        {"4.", 1.5}, {"8t", 1.0 / 3}, {"2+8", 2.5}, {"4.+16", 1.75}};
  for (const Case& c : cases) {
    double beats = 0;
    ASSERT_TRUE(ParseNoteValue(c.token, beats)) << c.token;
    EXPECT_DOUBLE_EQ(beats, c.beats) << c.token;
  }
  // Only powers of two up to 64 count as values, a second dot is refused, and + needs a value on
  // both sides.
  for (const char* bad : {"", "3", "0", "128", "4..", "+4", "4+", "x", "8s", "-4"}) {
    double beats;
    EXPECT_FALSE(ParseNoteValue(bad, beats)) << bad;
  }
}

TEST(SynthRecipe, NotesLandWhereTheirLengthsPutThem) {
  // The eighth, rest and quarter fill one second, and *2 plays that phrase again from 1.0 s. The
  // bar line takes no time. Bars have four beats, so "at 2 bars" moves to 2 * 4 * 0.5 = 4.0 s, and
  // three bars make the 6 s length.
  const char* text = R"(
    tempo 120          # a beat is half a second
    channels 2
    length 3 bars
    instrument lead sine
      adsr 0.01 0.1 0.5 0.2
    track a lead
      notes C5 8 R 8 E5,G5@0.6 4 | *2
      at 2 bars
      notes A4 0.3s
  )";
  Recipe r;
  ParseError e;
  ASSERT_TRUE(ParseRecipe(text, r, e)) << e.line << ": " << e.message;
  EXPECT_EQ(r.channels, 2);
  EXPECT_DOUBLE_EQ(r.length, 6.0);
  // With neither a peak line nor a loop, the peak defaults to -3 dB.
  EXPECT_DOUBLE_EQ(r.PeakDb(), -3.0);
  ASSERT_EQ(r.tracks.size(), 1u);
  const Track& t = r.tracks[0];
  ASSERT_EQ(t.notes.size(), 5u);  // rests leave no note
  const double starts[] = {0.0, 0.5, 1.0, 1.5, 4.0};
  const double lengths[] = {0.25, 0.5, 0.25, 0.5, 0.3};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(t.notes[i].start, starts[i]) << i;
    EXPECT_DOUBLE_EQ(t.notes[i].length, lengths[i]) << i;
  }
  // Pitches joined by a comma form one note with two frequencies, and the velocity after the last
  // pitch belongs to that whole note.
  EXPECT_EQ(t.notes[1].hz.size(), 2u);
  EXPECT_DOUBLE_EQ(t.notes[1].velocity, 0.6);
  // The end is the last start plus the written length, 4.0 + 0.3; the 0.2 s release is not
  // counted.
  EXPECT_DOUBLE_EQ(t.end, 4.3);
  EXPECT_DOUBLE_EQ(r.instruments[0].envelope.release, 0.2);
}

TEST(SynthRecipe, LoopsDefaultQuieterAndStruckSoundsRing) {
  Recipe r;
  ParseError e;
  ASSERT_TRUE(ParseRecipe("length 1 bars\nloop\ninstrument m marimba\ntrack t m\nnotes C5 1\n", r, e))
      << e.message;
  EXPECT_DOUBLE_EQ(r.PeakDb(), -9.0);
  // The text sets neither ring nor adsr, so both values come from the marimba wave itself. The
  // release has to outlast the ring.
  EXPECT_GT(r.instruments[0].ring, 0.0);
  EXPECT_GT(r.instruments[0].envelope.release, r.instruments[0].ring);
}

TEST(SynthRecipe, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"tempo 100\nspeed 3\n", 2, "unknown setting"},
      {"tempo fast\n", 1, "not a number"},
      {"tempo 1000\n", 1, "outside"},
      {"channels 3\n", 1, "outside"},
      {"instrument a sine\ntempo 90\n", 2, "before the first instrument"},
      {"instrument a organ\n", 1, "unknown wave"},
      {"instrument a sine\ninstrument a bell\n", 2, "named twice"},
      {"instrument a sine\n  adsr 0.1 0.1 0.5\n", 2, "takes 4"},
      {"instrument a sine\n  wobble 3\n", 2, "unknown instrument setting"},
      {"track t nobody\n", 1, "no instrument named nobody"},
      {"instrument a sine\ntrack t a\nnotes C5 4 E5\n", 3, "has no length"},
      {"instrument a sine\ntrack t a\nnotes H5 4\n", 3, "not a pitch"},
      {"instrument a sine\ntrack t a\nnotes C5 3\n", 3, "not a note value"},
      {"instrument a sine\ntrack t a\nnotes C5@9 4\n", 3, "velocity"},
      {"instrument a sine\ntrack t a\nnotes C5 4 *2 D5 4\n", 3, "repeat"},
      {"instrument a sine\ntrack t a\nnotes C5 1 *256\nnotes C5 1 *256\n", 4, "runs past"},
      {"length 2 weeks\n", 1, "bars, beats or s"},
      {"loop\ninstrument a sine\ntrack t a\nnotes C5 4\n", 0, "needs a length"},
      {"tempo 100\ninstrument a sine\n", 0, "no tracks"},
  };
  for (const Case& c : cases) {
    Recipe r;
    ParseError e;
    EXPECT_FALSE(ParseRecipe(c.text, r, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_NE(e.message.find(c.says), std::string::npos) << c.text << " -> " << e.message;
  }
}

}  // namespace
}  // namespace synth
