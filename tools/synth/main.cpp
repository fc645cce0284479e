// tidelet-synth: renders a sound recipe into a 16-bit WAV file.
//
//   tidelet-synth RECIPE OUT.wav
//
// Prints one line: length, peak and RMS of what it wrote. Exits with 1 and
// "RECIPE:LINE: reason" on standard error when the recipe does not read.
//
// The recipe format
// -----------------
// One setting per line; "#" starts a comment. First the settings of the whole
// sound, then instrument blocks, then track blocks (a block runs to the next
// "instrument" or "track" line; indenting is only for the eye).
//
//   rate 44100             sample rate (default 44100)
//   channels 1             1 or 2 (default 1)
//   tempo 104              quarter notes per minute (default 120)
//   meter 4                beats per bar (default 4)
//   length 8 bars          also "12 beats", "2.5 s" or "2.5s"; a one-shot
//                          without a length ends when its sound has died away
//   loop                   a seamless music loop of exactly `length`: what
//                          rings past the end is folded onto the start
//   peak -3                peak level in dBFS (default -3; -9 for loops)
//   fade 0.003 0.02        fade-in and fade-out seconds (one-shots only)
//   reverb 0.25 0.4        room: wet mix 0..1, size 0..1
//   lowpass 9000           low-pass over the whole sound, Hz
//
//   instrument NAME WAVE   WAVE: sine, triangle, marimba, bell, kalimba, noise
//     volume 0.8           0..4
//     pan -0.3             -1 (left) .. 1 (right)
//     adsr A D S R         attack, decay, release in seconds; sustain 0..1
//     ring 0.45            exponential fade time constant, seconds (struck
//                          sounds: marimba 0.45, bell 0.9, kalimba 0.6)
//     harmonics 0.3 0.1    extra levels of the 2nd, 3rd, ... harmonics
//     sweep 7 0.05s        glide each note by semitones (+ up, - down), over
//                          the given time or the whole note
//     vibrato 5 8          rate in Hz, depth in cents
//     band 3               noise: band-pass quality around the note's pitch
//     lowpass 3000         Hz
//     echo 8. 0.3 0.25     delay (a note value or seconds), feedback, mix
//
//   track NAME INSTRUMENT
//     volume 0.7           0..4
//     humanize 0.1         vary velocities by up to this fraction
//     at 2 bars            move the track's write position (default: after
//                          its previous notes)
//     notes C5 8 E5 8 G5 4 | R 4 C5,E5,G5@0.6 2 *2
//
// A notes line is pairs of pitch and length. Pitches: C4, F#5, Bb3 (A4 is
// 440 Hz), R for a rest, C4,E4,G4 for a chord, @0.6 after a pitch for its
// velocity. Lengths: 1 2 4 8 16 32 64 (whole to sixty-fourth), "4." dotted,
// "8t" triplet, "2+8" tied, or seconds as "0.12s". "|" is ignored (bars for
// the eye); "*N" at the end plays the line N times.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "recipe.h"
#include "synth.h"
#include "wav_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tidelet-synth RECIPE OUT.wav\n";
    return 2;
  }
  const std::string recipePath = argv[1];
  const std::string outPath = argv[2];
  std::ifstream in(recipePath, std::ios::binary);
  if (!in) {
    std::cerr << recipePath << ": cannot read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();

  synth::Recipe recipe;
  synth::ParseError error;
  if (!synth::ParseRecipe(text.str(), recipe, error)) {
    std::cerr << recipePath << ":" << error.line << ": " << error.message << "\n";
    return 1;
  }
  if (recipe.loop) {
    // A note line that is a beat short or long shifts every later bar; say so.
    for (const synth::Track& t : recipe.tracks) {
      const double beats = (t.end - recipe.length) / recipe.BeatSeconds();
      if (std::abs(beats) > 1e-6 && !t.notes.empty() && t.end > recipe.length * 0.5) {
        std::cerr << recipePath << ": warning: track " << t.name << " ends " << beats
                  << " beats from the loop's end\n";
      }
    }
  }
  const synth::Sound sound = synth::Render(recipe);
  std::string why;
  if (!synth::WriteWav(sound, outPath, why)) {
    std::cerr << why << "\n";
    return 1;
  }
  const synth::Level level = synth::Measure(sound);
  std::cout.setf(std::ios::fixed);
  std::cout.precision(3);
  std::cout << outPath << ": " << sound.Seconds() << " s";
  std::cout.precision(1);
  std::cout << ", peak " << level.peakDb << " dBFS, rms " << level.rmsDb << " dBFS"
            << (recipe.loop ? ", loop" : "") << "\n";
  return 0;
}
