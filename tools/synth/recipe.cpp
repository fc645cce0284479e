/*
 * Turns recipe text into a Recipe, or into an error with a line number. Each line is cut into
 * tokens and handed to the handler of the current block: header, instrument or track. Handlers
 * write straight into the recipe and stop the parse at the first problem. Times become seconds as
 * soon as they are read, using the tempo and meter known at that point, so the order of lines
 * matters. Pitch and note-value parsing stand apart from the parser and keep no state.
 */
#include "recipe.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace synth {
namespace {

// Upper limit for the length of a sound and for how far a track may reach.
constexpr double kMaxSeconds = 600.0;

// The tokens are views into `line` and are valid only as long as its text. "\r" counts as a blank,
// so files with Windows line ends read the same. No token is ever empty, which lets callers use
// front() freely.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool Number(std::string_view token, double& value) {
  if (token.empty()) return false;
  // std::from_chars does not accept a leading plus sign, which people do write, as in "sweep +7".
  if (token.front() == '+') token.remove_prefix(1);
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The whole token has to be used up, so "12x" is no number; "inf" and "nan" would be read by
  // from_chars and are refused here.
  return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

// Holds what carries over from line to line: the line number, the open block and the tokens of the
// current line. It refers to the caller's recipe and error, so both must outlive it.
class Parser {
 public:
  Parser(Recipe& recipe, ParseError& error) : r_(recipe), error_(error) {}

  bool Run(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string raw;
    while (std::getline(in, raw)) {
      // Counted before blank lines are skipped, so the number matches what an editor shows.
      ++line_;
      std::string_view line = raw;
      if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      tokens_ = Split(line);
      if (tokens_.empty()) continue;
      if (!Line()) return false;
    }
    return Finish();
  }

 private:
  enum class Block { Header, Instrument, Track };

  // Returns false so that a check can end with "return Fail(...)" or stand after || in a chain.
  bool Fail(std::string message) {
    error_.line = line_;
    error_.message = std::move(message);
    return false;
  }

  bool Count(size_t min, size_t max) {
    // tokens_[0] is the setting's name and does not count. Run() skips lines without tokens, so
    // the subtraction cannot wrap round.
    const size_t args = tokens_.size() - 1;
    if (args >= min && args <= max) return true;
    if (min == max) return Fail(std::string(tokens_[0]) + " takes " + std::to_string(min) + " value(s)");
    return Fail(std::string(tokens_[0]) + " takes " + std::to_string(min) + " to " + std::to_string(max) + " values");
  }

  /// tokens_[i] as a number within [lo, hi].
  bool Arg(size_t i, double lo, double hi, double& value) {
    if (i >= tokens_.size()) return Fail(std::string(tokens_[0]) + ": a value is missing");
    if (!Number(tokens_[i], value)) return Fail("not a number: " + std::string(tokens_[i]));
    // `value` has already been written at this point, so a refused number may be left in the
    // recipe. That does no harm as long as a recipe that failed to parse is not used.
    if (value < lo || value > hi) {
      std::ostringstream s;
      s << tokens_[0] << ": " << tokens_[i] << " is outside " << lo << " .. " << hi;
      return Fail(s.str());
    }
    return true;
  }

  /// A note value ("8.", "4+16") or seconds ("0.12s") as seconds.
  bool Duration(std::string_view token, double& seconds) {
    // The size test sends a lone "s" on to the note values, where it is refused. Triplets end in
    // "t", so the suffixes do not clash.
    if (token.size() > 1 && token.back() == 's') {
      if (!Number(token.substr(0, token.size() - 1), seconds) || seconds <= 0) {
        return Fail("not a duration: " + std::string(token));
      }
      return true;
    }
    double beats;
    if (!ParseNoteValue(token, beats)) return Fail("not a note value: " + std::string(token));
    // A dotted eighth, "8.", is 0.75 beats; at half a second per beat that makes 0.375 s.
    seconds = beats * r_.BeatSeconds();
    return true;
  }

  /// "16 bars", "3 beats", "2.5 s" or "2.5s" from tokens_[1].
  bool TimeSpan(double& seconds) {
    if (tokens_.size() == 2) return Duration(tokens_[1], seconds) && seconds <= kMaxSeconds;
    if (!Count(2, 2)) return false;
    double n;
    // A generous first bound, 60000 of any unit; the real limit is checked below, once the number
    // has become seconds. Zero is allowed because "at 0 bars" is a useful position.
    if (!Arg(1, 0, kMaxSeconds * 100, n)) return false;
    const std::string_view unit = tokens_[2];
    if (unit == "bars" || unit == "bar") {
      seconds = n * r_.BarSeconds();
    } else if (unit == "beats" || unit == "beat") {
      seconds = n * r_.BeatSeconds();
    } else if (unit == "s") {
      seconds = n;
    } else {
      return Fail("a time is counted in bars, beats or s, not " + std::string(unit));
    }
    if (seconds > kMaxSeconds) return Fail("longer than " + std::to_string(int(kMaxSeconds)) + " s");
    return true;
  }

  bool Line() {
    const std::string_view key = tokens_[0];
    // These two words are looked at before the block, so they open a new one from anywhere, and
    // instruments may also follow tracks.
    if (key == "instrument") return OpenInstrument();
    if (key == "track") return OpenTrack();
    switch (block_) {
      case Block::Header:
        return HeaderLine(key);
      case Block::Instrument:
        // back() is safe here and for tracks below: block_ changes only after an entry has been
        // pushed.
        return InstrumentLine(key, r_.instruments.back());
      case Block::Track:
        return TrackLine(key, r_.tracks.back());
    }
    return false;
  }

  bool HeaderLine(std::string_view key) {
    double v;
    if (key == "rate") {
      if (!Count(1, 1) || !Arg(1, 8000, 96000, v)) return false;
      // The cast drops any fraction; channels and meter are handled the same way.
      r_.rate = static_cast<int>(v);
    } else if (key == "channels") {
      if (!Count(1, 1) || !Arg(1, 1, 2, v)) return false;
      r_.channels = static_cast<int>(v);
    } else if (key == "tempo") {
      if (!Count(1, 1) || !Arg(1, 20, 400, r_.tempo)) return false;
    } else if (key == "meter") {
      if (!Count(1, 1) || !Arg(1, 1, 16, v)) return false;
      r_.meter = static_cast<int>(v);
    } else if (key == "length") {
      // Bars and beats are converted right here, so tempo and meter lines have to stand above the
      // length to count for it.
      if (!TimeSpan(r_.length)) return false;
      // TimeSpan() accepts 0 for the sake of "at", so the length has to refuse it itself.
      if (r_.length <= 0) return Fail("length must be more than 0");
    } else if (key == "loop") {
      if (!Count(0, 0)) return false;
      r_.loop = true;
    } else if (key == "peak") {
      if (!Count(1, 1) || !Arg(1, -40, 0, v)) return false;
      r_.peakDb = v;
    } else if (key == "fade") {
      // The chain ends at the first check that fails, so the message is about the first bad value.
      if (!Count(2, 2) || !Arg(1, 0, 5, r_.fadeIn) || !Arg(2, 0, 5, r_.fadeOut)) return false;
    } else if (key == "reverb") {
      if (!Count(2, 2) || !Arg(1, 0, 1, r_.reverbMix) || !Arg(2, 0, 1, r_.reverbSize)) return false;
    } else if (key == "lowpass") {
      if (!Count(1, 1) || !Arg(1, 20, 20000, r_.lowpass)) return false;
    } else {
      return Fail("unknown setting: " + std::string(key));
    }
    return true;
  }

  bool OpenInstrument() {
    if (!Count(2, 2)) return false;
    Instrument inst;
    inst.name = tokens_[1];
    for (const Instrument& other : r_.instruments) {
      // Tracks look instruments up by name and take the first match, so a second one of the same
      // name could never be reached.
      if (other.name == inst.name) return Fail("instrument " + inst.name + " is named twice");
    }
    const std::string_view wave = tokens_[2];
    // Struck sounds ring on after their note ends unless told otherwise.
    auto struck = [&](Wave w, double ring) {
      inst.wave = w;
      inst.ring = ring;
      // Full level at once, then a release of 2.5 time constants: marimba 0.45 gives 1.125 s, by
      // which an exponential fade is down to about 8 %.
      inst.envelope = Envelope{0.001, 0.0, 1.0, ring * 2.5};
    };
    if (wave == "sine") {
      inst.wave = Wave::Sine;
    } else if (wave == "triangle") {
      inst.wave = Wave::Triangle;
    } else if (wave == "marimba") {
      struck(Wave::Marimba, 0.45);
    } else if (wave == "bell") {
      struck(Wave::Bell, 0.9);
    } else if (wave == "kalimba") {
      struck(Wave::Kalimba, 0.6);
    } else if (wave == "noise") {
      inst.wave = Wave::Noise;
    } else {
      return Fail("unknown wave " + std::string(wave) + " (sine, triangle, marimba, bell, kalimba, noise)");
    }
    // Added only once the wave is known, and before block_ changes, so the lines that follow find
    // this instrument at back().
    r_.instruments.push_back(std::move(inst));
    block_ = Block::Instrument;
    return true;
  }

  bool InstrumentLine(std::string_view key, Instrument& inst) {
    if (key == "volume") return Count(1, 1) && Arg(1, 0, 4, inst.volume);
    if (key == "pan") return Count(1, 1) && Arg(1, -1, 1, inst.pan);
    // Changes the time constant alone. The release that struck() worked out from the default ring
    // stays until an adsr line sets another.
    if (key == "ring") return Count(1, 1) && Arg(1, 0, 20, inst.ring);
    if (key == "band") return Count(1, 1) && Arg(1, 0.1, 50, inst.band);
    if (key == "lowpass") return Count(1, 1) && Arg(1, 20, 20000, inst.lowpass);
    if (key == "adsr") {
      Envelope& e = inst.envelope;
      // The third value is a level from 0 to 1, not a time like the other three.
      return Count(4, 4) && Arg(1, 0, 10, e.attack) && Arg(2, 0, 10, e.decay) && Arg(3, 0, 1, e.sustain) &&
             Arg(4, 0, 10, e.release);
    }
    if (key == "harmonics") {
      if (!Count(1, 16)) return false;
      // Replaces the levels of an earlier harmonics line rather than adding to them. The first
      // value goes to index 0, which stands for the 2nd harmonic.
      inst.harmonics.assign(tokens_.size() - 1, 0.0);
      for (size_t i = 1; i < tokens_.size(); ++i) {
        if (!Arg(i, 0, 4, inst.harmonics[i - 1])) return false;
      }
      return true;
    }
    if (key == "sweep") {
      if (!Count(1, 2) || !Arg(1, -48, 48, inst.sweep)) return false;
      // 0 stands for the whole note. Setting it here also clears the time of an earlier sweep line
      // when this one gives none.
      inst.sweepTime = 0;
      return tokens_.size() < 3 || Duration(tokens_[2], inst.sweepTime);
    }
    if (key == "echo") {
      // Feedback ends at 0.95 because an echo fed back at full level would never die away. The
      // delay is checked last, when it is already in seconds, so the 2 s limit holds for note
      // values too.
      return Count(3, 3) && Duration(tokens_[1], inst.echoDelay) && Arg(2, 0, 0.95, inst.echoFeedback) &&
             Arg(3, 0, 1, inst.echoMix) && (inst.echoDelay <= 2.0 || Fail("echo: delay over 2 s"));
    }
    if (key == "vibrato") return Count(2, 2) && Arg(1, 0, 20, inst.vibratoRate) && Arg(2, 0, 200, inst.vibratoCents);
    // A known word in the wrong place gets a message that says where it belongs, not that it is
    // unknown.
    if (IsHeaderKey(key)) return Fail(std::string(key) + " belongs before the first instrument");
    return Fail("unknown instrument setting: " + std::string(key));
  }

  bool OpenTrack() {
    if (!Count(2, 2)) return false;
    Track track;
    track.name = tokens_[1];
    size_t i = 0;
    while (i < r_.instruments.size() && r_.instruments[i].name != tokens_[2]) ++i;
    // Only instruments defined further up are found, as the file is read once from top to bottom.
    if (i == r_.instruments.size()) return Fail("no instrument named " + std::string(tokens_[2]) + " above");
    // An index stays right when more instruments are added later; a pointer could be left dangling
    // when the vector grows.
    track.instrument = i;
    r_.tracks.push_back(std::move(track));
    block_ = Block::Track;
    return true;
  }

  bool TrackLine(std::string_view key, Track& track) {
    if (key == "volume") return Count(1, 1) && Arg(1, 0, 4, track.volume);
    if (key == "humanize") return Count(1, 1) && Arg(1, 0, 0.5, track.humanize);
    // track.end doubles as the write position, so this can also move back and lay new notes over
    // earlier ones.
    if (key == "at") return TimeSpan(track.end);
    if (key == "notes") return Notes(track);
    if (IsHeaderKey(key)) return Fail(std::string(key) + " belongs before the first instrument");
    return Fail("unknown track setting: " + std::string(key));
  }

  // Collects the line's notes with times counted from 0, then copies them to the track once per
  // repeat, each copy shifted to the current write position. "C5 4 R 4 *2" at half a second per
  // beat gives notes at 0 and 1 s and leaves the position at 2 s.
  bool Notes(Track& track) {
    std::vector<Note> line;
    double at = 0;
    int repeat = 1;
    for (size_t i = 1; i < tokens_.size(); ++i) {
      const std::string_view token = tokens_[i];
      if (token == "|") continue;
      if (token.front() == '*') {
        double n;
        // The repeat must be the last token, since it applies to the whole line, and a whole
        // number: "*2.5" is refused.
        if (i + 1 != tokens_.size() || !Number(token.substr(1), n) || n < 1 || n > 256 || n != std::floor(n)) {
          return Fail("a repeat is *N (1 to 256) at the end of the line");
        }
        repeat = static_cast<int>(n);
        continue;
      }
      if (i + 1 >= tokens_.size()) return Fail("note " + std::string(token) + " has no length");
      Note note;
      if (!Pitches(token, note)) return false;
      double seconds;
      // The ++i takes the length together with its pitch, so the loop goes on with the next pitch.
      // A "|" between the two would be read as the length and refused.
      if (!Duration(tokens_[++i], seconds)) return false;
      note.start = at;
      note.length = seconds;
      at += seconds;
      // A rest has no pitches. It has moved `at` on, but leaves no note behind.
      if (!note.hz.empty()) line.push_back(std::move(note));
    }
    for (int k = 0; k < repeat; ++k) {
      // Copied by value, because the next round needs the note with its unshifted start.
      for (Note n : line) {
        n.start += track.end;
        track.notes.push_back(std::move(n));
      }
      // Moves on by the full length of the line, so rests at its end are kept between repeats.
      track.end += at;
    }
    if (track.end > kMaxSeconds) return Fail("the track runs past " + std::to_string(int(kMaxSeconds)) + " s");
    return true;
  }

  /// "R", "C5", "C4,E4,G4", optionally "@0.7" at the end.
  bool Pitches(std::string_view token, Note& note) {
    if (const size_t at = token.find('@'); at != std::string_view::npos) {
      // One velocity holds for the whole chord. Without "@" the note keeps its default.
      if (!Number(token.substr(at + 1), note.velocity) || note.velocity < 0 || note.velocity > 4) {
        return Fail("a velocity is @0 to @4: " + std::string(token));
      }
      token = token.substr(0, at);
    }
    // Succeeds with note.hz empty, which is how Notes() recognises a rest.
    if (token == "R" || token == "r") return true;
    while (!token.empty()) {
      const size_t comma = token.find(',');
      const std::string_view one = token.substr(0, comma);
      double hz;
      if (!ParsePitch(one, hz)) return Fail("not a pitch: " + std::string(one));
      note.hz.push_back(hz);
      if (comma == std::string_view::npos) break;
      token.remove_prefix(comma + 1);
    }
    // Reached with no pitch when nothing stands before the "@", as in "@0.5".
    return !note.hz.empty() || Fail("a note without a pitch");
  }

  // Serves only to choose the better error message. "lowpass" is not in the list because
  // instruments have a setting of that name.
  static bool IsHeaderKey(std::string_view key) {
    for (const char* k : {"rate", "channels", "tempo", "meter", "length", "loop", "peak", "fade", "reverb"}) {
      if (key == k) return true;
    }
    return false;
  }

  bool Finish() {
    if (r_.loop && r_.length <= 0) {
      error_.line = 0;
      error_.message = "a loop needs a length (for example: length 8 bars)";
      return false;
    }
    if (r_.tracks.empty()) {
      error_.line = 0;
      error_.message = "no tracks: nothing to play";
      return false;
    }
    return true;
  }

  Recipe& r_;
  ParseError& error_;
  int line_ = 0;
  Block block_ = Block::Header;
  // Views into the line buffer of Run(), valid until the next line is read; names that are kept
  // must be copied.
  std::vector<std::string_view> tokens_;
};

}  // namespace

// Counts semitones the MIDI way, where A4 is 69 and 12 steps double the frequency. Bb3 is (3 + 1)
// * 12 + 11 - 1 = 58, which gives about 233.08 Hz.
bool ParsePitch(std::string_view token, double& hz) {
  if (token.size() < 2) return false;
  // Octaves change at C, not at A, so A and B have the highest numbers although they come first.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Clearing this bit turns a small ASCII letter into its capital, so "c4" reads like "C4".
  const char letter = static_cast<char>(token[0] & ~0x20);
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  if (token[i] == '#') {
    ++semitone;
    ++i;
  } else if (token[i] == 'b') {
    --semitone;
    ++i;
  }
  int octave = 0;
  const auto [end, ec] = std::from_chars(token.data() + i, token.data() + token.size(), octave);
  // The octave is required and must end the token. from_chars reads a minus sign, so "C-1", the
  // lowest C, works.
  if (ec != std::errc() || end != token.data() + token.size() || octave < -1 || octave > 9) return false;
  const int midi = (octave + 1) * 12 + semitone;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

// Counts in quarter notes: "4" is 1 beat, "8t" is 0.5 * 2/3 = 0.333, and "2+8" is 2 + 0.5 = 2.5.
// `beats` may hold a partial sum when the result is false.
bool ParseNoteValue(std::string_view token, double& beats) {
  beats = 0;
  while (!token.empty()) {
    const size_t plus = token.find('+');
    std::string_view part = token.substr(0, plus);
    double factor = 1.0;
    if (!part.empty() && part.back() == '.') {
      factor = 1.5;
      part.remove_suffix(1);
    } else if (!part.empty() && part.back() == 't') {
      factor = 2.0 / 3.0;
      part.remove_suffix(1);
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return false;
    // Allowing only these values also keeps 0 away from the division below.
    if (value != 1 && value != 2 && value != 4 && value != 8 && value != 16 && value != 32 && value != 64) {
      return false;
    }
    beats += 4.0 / value * factor;
    if (plus == std::string_view::npos) break;
    token.remove_prefix(plus + 1);
    // A plus sign with nothing after it, as in "2+", is an error rather than a shorter note.
    if (token.empty()) return false;
  }
  return beats > 0;
}

bool ParseRecipe(std::string_view text, Recipe& out, ParseError& error) {
  // Both are reset first, so nothing of an earlier recipe or error shows through. After a failure
  // `out` holds the settings read up to that point.
  out = Recipe{};
  error = ParseError{};
  return Parser(out, error).Run(text);
}

}  // namespace synth
