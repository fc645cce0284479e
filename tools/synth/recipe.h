// A sound recipe: the settings of one sound, its instruments and the note
// lines they play, read from a small line-based text format (written out in
// full at the top of main.cpp and in art/sounds/README.md).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

enum class Wave { Sine, Triangle, Marimba, Bell, Kalimba, Noise };

/// Attack, decay and release in seconds; sustain is a level 0..1.
struct Envelope {
  double attack = 0.01;
  double decay = 0.1;
  double sustain = 0.8;
  double release = 0.15;
};

struct Instrument {
  std::string name;
  Wave wave = Wave::Sine;
  double volume = 1.0;
  double pan = 0.0;  ///< -1 left .. 1 right
  Envelope envelope;
  /// Time constant of the exponential fade of a struck sound, seconds; 0: none.
  double ring = 0.0;
  /// Levels of the 2nd, 3rd, ... harmonics added to the wave.
  std::vector<double> harmonics;
  /// Pitch glide over each note, in semitones, and how long it takes (0: the
  /// whole note).
  double sweep = 0.0;
  double sweepTime = 0.0;
  /// Noise only: the band-pass's quality around the note's pitch.
  double band = 2.0;
  double lowpass = 0.0;  ///< Hz; 0: off
  double echoDelay = 0.0;  ///< seconds; 0: off
  double echoFeedback = 0.0;
  double echoMix = 0.0;
  double vibratoRate = 0.0;  ///< Hz
  double vibratoCents = 0.0;
};

struct Note {
  double start = 0.0;   ///< seconds
  double length = 0.0;  ///< seconds, until the release begins
  std::vector<double> hz;  ///< one pitch, or a chord
  double velocity = 1.0;
};

struct Track {
  std::string name;
  size_t instrument = 0;
  double volume = 1.0;
  /// Velocities vary by up to this fraction, the same on every render.
  double humanize = 0.0;
  std::vector<Note> notes;
  double end = 0.0;  ///< seconds: where the next note line goes on
};

struct Recipe {
  int rate = 44100;
  int channels = 1;
  double tempo = 120.0;  ///< quarter notes per minute
  int meter = 4;         ///< beats per bar
  double length = 0.0;   ///< seconds; 0: up to the last sound's end
  bool loop = false;
  std::optional<double> peakDb;  ///< default: -9 for loops, -3 otherwise
  double fadeIn = 0.003;
  double fadeOut = 0.02;
  double reverbMix = 0.0;
  double reverbSize = 0.5;
  double lowpass = 0.0;
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;

  double BeatSeconds() const { return 60.0 / tempo; }
  double BarSeconds() const { return meter * BeatSeconds(); }
  double PeakDb() const { return peakDb.value_or(loop ? -9.0 : -3.0); }
};

struct ParseError {
  int line = 0;
  std::string message;
};

/// Reads a recipe; false with the first error's line and reason.
bool ParseRecipe(std::string_view text, Recipe& out, ParseError& error);

/// "A4" = 440 Hz; "C#5", "Db5", "C-1" .. "B9". False on anything else.
bool ParsePitch(std::string_view token, double& hz);
/// A note value in beats of a quarter: "4" = 1, "8" = 0.5, "4." = 1.5,
/// "8t" = 1/3, "2+8" = 2.5. False on anything else.
bool ParseNoteValue(std::string_view token, double& beats);

}  // namespace synth
