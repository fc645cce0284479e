#include "synth.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

namespace synth {
namespace {

/// One sine of a timbre: its frequency as a multiple of the note's, its level,
/// and the time constant of its fade (0: none). Higher partials of struck
/// sounds die sooner, as on a real bar or tine.
struct Partial {
  double ratio;
  double level;
  double ring;
};

std::vector<Partial> Partials(const Instrument& inst) {
  const double r = inst.ring;
  std::vector<Partial> p;
  switch (inst.wave) {
    case Wave::Sine:
      p = {{1, 1, r}};
      break;
    case Wave::Triangle:
      // Odd harmonics at 1/k^2; stopping at the 9th keeps it soft.
      for (int k = 1; k <= 9; k += 2) p.push_back({double(k), (((k - 1) / 2) % 2 ? -1.0 : 1.0) / (k * k), r});
      break;
    case Wave::Marimba:
      p = {{1, 1, r}, {3.93, 0.22, r * 0.25}, {9.2, 0.05, r * 0.1}};
      break;
    case Wave::Bell:
      p = {{1, 1, r}, {2.0, 0.22, r * 0.6}, {2.76, 0.3, r * 0.4}, {5.40, 0.1, r * 0.22}, {8.93, 0.035, r * 0.12}};
      break;
    case Wave::Kalimba:
      p = {{1, 1, r}, {2.0, 0.05, r * 0.5}, {5.9, 0.16, r * 0.12}};
      break;
    case Wave::Noise:
      break;
  }
  if (inst.wave != Wave::Noise) {
    for (size_t i = 0; i < inst.harmonics.size(); ++i) {
      const double k = static_cast<double>(i + 2);
      p.push_back({k, inst.harmonics[i], r > 0 ? r / std::sqrt(k) : 0.0});
    }
  }
  return p;
}

/// The envelope's level before the release, at t seconds into a note.
double Held(const Envelope& e, double attack, double t) {
  if (t < attack) return t / attack;
  if (t < attack + e.decay) return 1.0 - (1.0 - e.sustain) * (t - attack) / e.decay;
  return e.sustain;
}

struct NoteJob {
  double hz;
  double velocity;
  double start;
  double length;
};

class NoteRenderer {
 public:
  NoteRenderer(const Recipe& recipe, const Instrument& inst)
      : r_(recipe), inst_(inst), partials_(Partials(inst)) {}

  void Render(const NoteJob& job, std::vector<double>& bus, Noise& noise) const {
    const Envelope& e = inst_.envelope;
    const double rate = r_.rate;
    // Never a hard edge: the shortest attack and release still take a few
    // milliseconds.
    const double attack = std::max(e.attack, 0.002);
    const double release = std::max(e.release, 0.005);
    const double sweepTime = inst_.sweepTime > 0 ? inst_.sweepTime : job.length;
    const auto first = static_cast<size_t>(std::llround(job.start * rate));
    if (first >= bus.size()) return;
    const size_t frames = std::min(bus.size() - first, static_cast<size_t>(std::ceil((job.length + release) * rate)));
    const double heldAtEnd = Held(e, attack, job.length);

    std::vector<double> gain(partials_.size());
    std::vector<double> fade(partials_.size());
    for (size_t k = 0; k < partials_.size(); ++k) {
      gain[k] = partials_[k].level;
      fade[k] = partials_[k].ring > 0 ? std::exp(-1.0 / (partials_[k].ring * rate)) : 1.0;
    }
    Biquad band, band2;
    Biquad click;
    const bool struck = inst_.wave == Wave::Marimba || inst_.wave == Wave::Kalimba;
    if (struck) click.BandPass(std::min(job.hz * 3.0, 6000.0), 1.2, rate);
    const double clickFrames = 0.004 * rate;

    double phase = 0;  // cycles of the fundamental
    for (size_t i = 0; i < frames; ++i) {
      const double t = i / rate;
      double hz = job.hz;
      if (inst_.sweep != 0) hz *= std::exp2(inst_.sweep * std::min(t / sweepTime, 1.0) / 12.0);
      if (inst_.vibratoCents > 0) {
        hz *= std::exp2(inst_.vibratoCents / 1200.0 * std::sin(2 * M_PI * inst_.vibratoRate * t));
      }
      const double env = t < job.length ? Held(e, attack, t) : heldAtEnd * (1.0 - (t - job.length) / release);

      double s = 0;
      if (inst_.wave == Wave::Noise) {
        // Two band-pass stages: one alone leaves so wide a skirt that the
        // noise has no pitch to glide.
        if (i % 16 == 0) {
          band.BandPass(hz, inst_.band, rate);
          band2.BandPass(hz, inst_.band, rate);
        }
        s = band2.Process(band.Process(noise.Next())) * std::sqrt(inst_.band);
      } else {
        double loudest = 0;
        for (size_t k = 0; k < partials_.size(); ++k) {
          if (partials_[k].ratio * hz < 0.45 * rate) s += gain[k] * std::sin(2 * M_PI * partials_[k].ratio * phase);
          gain[k] *= fade[k];
          loudest = std::max(loudest, std::abs(gain[k]));
        }
        if (struck && i < clickFrames) s += 0.15 * click.Process(noise.Next()) * std::sin(M_PI * i / clickFrames);
        // A struck sound that has faded out ends early.
        if (loudest < 1e-5) break;
      }
      phase += hz / rate;
      bus[first + i] += s * env * job.velocity;
    }
  }

 private:
  const Recipe& r_;
  const Instrument& inst_;
  std::vector<Partial> partials_;
};

/// FNV-1a of a track's name: its noise is the same on every machine and run.
uint64_t Seed(const std::string& name, uint64_t salt) {
  uint64_t h = 1469598103934665603ull ^ salt;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h | 1;
}

/// How far past its last note a sound can still be heard.
double TailSeconds(const Recipe& r) {
  double tail = 0;
  for (const Instrument& inst : r.instruments) {
    double t = std::max(inst.envelope.release, 0.005);
    if (inst.echoMix > 0) {
      t += static_cast<double>(EchoTailFrames(static_cast<int>(inst.echoDelay * r.rate), inst.echoFeedback)) / r.rate;
    }
    tail = std::max(tail, t);
  }
  if (r.reverbMix > 0) tail += ReverbTailSeconds(r.reverbSize);
  return tail;
}

double ContentEnd(const Recipe& r) {
  double end = 0;
  for (const Track& t : r.tracks) {
    for (const Note& n : t.notes) end = std::max(end, n.start + n.length);
  }
  return end;
}

void Fade(std::vector<double>& left, std::vector<double>& right, size_t frames, bool in) {
  frames = std::min(frames, left.size());
  for (size_t i = 0; i < frames; ++i) {
    const double g = 0.5 - 0.5 * std::cos(M_PI * (i + 0.5) / frames);
    const size_t at = in ? i : left.size() - 1 - i;
    left[at] *= g;
    right[at] *= g;
  }
}

}  // namespace

Sound Render(const Recipe& r) {
  const double rate = r.rate;
  // A loop is heard for exactly its length; a one-shot for its length when
  // one is given, else until it has died away.
  const size_t body = static_cast<size_t>(std::llround((r.length > 0 ? r.length : ContentEnd(r)) * rate));
  const size_t tail = r.loop ? static_cast<size_t>(std::ceil((2 * r.BarSeconds() + TailSeconds(r)) * rate))
                             : (r.length > 0 ? 0 : static_cast<size_t>(std::ceil(TailSeconds(r) * rate)));
  const size_t frames = std::max<size_t>(1, body + tail);

  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  for (size_t i = 0; i < r.instruments.size(); ++i) {
    const Instrument& inst = r.instruments[i];
    std::vector<double> bus(frames, 0.0);
    const NoteRenderer renderer(r, inst);
    for (size_t t = 0; t < r.tracks.size(); ++t) {
      const Track& track = r.tracks[t];
      if (track.instrument != i) continue;
      Noise noise(Seed(track.name, 1));
      Noise human(Seed(track.name, 2));
      for (const Note& n : track.notes) {
        for (double hz : n.hz) {
          const double v = n.velocity * track.volume * (1.0 - track.humanize * human.Uniform());
          renderer.Render({hz, v, n.start, n.length}, bus, noise);
        }
      }
    }
    if (inst.lowpass > 0) {
      Biquad lp;
      lp.LowPass(inst.lowpass, M_SQRT1_2, rate);
      for (double& x : bus) x = lp.Process(x);
    }
    if (inst.echoMix > 0) Echo(bus, static_cast<int>(std::lround(inst.echoDelay * rate)), inst.echoFeedback, inst.echoMix);
    const double angle = (inst.pan + 1) * M_PI / 4;
    const double gl = std::cos(angle) * inst.volume * M_SQRT2;
    const double gr = std::sin(angle) * inst.volume * M_SQRT2;
    for (size_t f = 0; f < frames; ++f) {
      left[f] += bus[f] * gl;
      right[f] += bus[f] * gr;
    }
  }

  Reverb(left, right, r.reverbMix, r.reverbSize, r.rate);
  if (r.lowpass > 0) {
    Biquad lpl, lpr;
    lpl.LowPass(r.lowpass, M_SQRT1_2, rate);
    lpr.LowPass(r.lowpass, M_SQRT1_2, rate);
    for (size_t f = 0; f < frames; ++f) {
      left[f] = lpl.Process(left[f]);
      right[f] = lpr.Process(right[f]);
    }
  }

  if (r.loop) {
    // What sounds past the loop's end is what the next pass hears at its
    // start: add it there, wrapping as often as the tail needs.
    for (size_t f = body; f < frames; ++f) {
      left[f % body] += left[f];
      right[f % body] += right[f];
    }
    left.resize(body);
    right.resize(body);
  } else {
    double peak = 0;
    for (size_t f = 0; f < frames; ++f) peak = std::max({peak, std::abs(left[f]), std::abs(right[f])});
    if (r.length <= 0 && peak > 0) {
      // Down to -60 dB below the peak counts as silence and is cut off.
      size_t end = frames;
      while (end > 1 && std::abs(left[end - 1]) < peak * 1e-3 && std::abs(right[end - 1]) < peak * 1e-3) --end;
      left.resize(end);
      right.resize(end);
    }
    Fade(left, right, static_cast<size_t>(r.fadeIn * rate), true);
    Fade(left, right, static_cast<size_t>(r.fadeOut * rate), false);
  }

  Sound sound;
  sound.rate = r.rate;
  sound.channels = r.channels;
  const size_t n = left.size();
  sound.samples.resize(n * r.channels);
  for (size_t f = 0; f < n; ++f) {
    if (r.channels == 1) {
      sound.samples[f] = 0.5 * (left[f] + right[f]);
    } else {
      sound.samples[2 * f] = left[f];
      sound.samples[2 * f + 1] = right[f];
    }
  }
  double peak = 0;
  for (double x : sound.samples) peak = std::max(peak, std::abs(x));
  if (peak > 0) {
    const double g = std::pow(10.0, r.PeakDb() / 20.0) / peak;
    for (double& x : sound.samples) x *= g;
  }
  return sound;
}

Level Measure(const Sound& sound) {
  Level level;
  double peak = 0;
  double sum = 0;
  for (double x : sound.samples) {
    peak = std::max(peak, std::abs(x));
    sum += x * x;
  }
  if (peak > 0) level.peakDb = 20 * std::log10(peak);
  if (sum > 0) level.rmsDb = 20 * std::log10(std::sqrt(sum / sound.samples.size()));
  return level;
}

}  // namespace synth
