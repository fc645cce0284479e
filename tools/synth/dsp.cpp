/*
 * Computes filter coefficients and adds echo and reverb to buffers of samples in place. Echo and
 * reverb both rest on circular delay lines, where the slot about to be overwritten holds the value
 * from one delay ago. Neither makes a buffer longer, so whatever rings past the end is lost unless
 * the caller has added silent frames first; the two tail functions tell how much is needed.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Dividing by a0 once here spares Process() a division per sample. The stored past samples are
// left alone, so a filter can be retuned in the middle of a sound.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::LowPass(double hz, double q, double rate) {
  // The cutoff is held below half the rate, where the formula stops making sense: at 44100 Hz it
  // goes no higher than 19845 Hz. q must be above 0.
  const double w = 2 * M_PI * std::min(hz, rate * 0.45) / rate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double hz, double q, double rate) {
  // The lower bound keeps w off 0, where alpha and with it the filter's output gain would vanish.
  // std::clamp needs its bounds in order, so rate * 0.45 must be at least 20.
  const double w = 2 * M_PI * std::clamp(hz, 20.0, rate * 0.45) / rate;
  const double alpha = std::sin(w) / (2 * q);
  const double c = std::cos(w);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void Echo(std::vector<double>& signal, int delayFrames, double feedback, double mix) {
  if (delayFrames <= 0 || mix <= 0) return;
  std::vector<double> line(static_cast<size_t>(delayFrames), 0.0);
  size_t at = 0;
  for (double& x : signal) {
    const double echoed = line[at];
    // The line stores the input before the echo is mixed in, so `mix` sets how loud the echoes are
    // but not how fast they fade. A single 1 with delay 2, feedback 0.5 and mix 1 comes back as 1
    // at frame 2, 0.5 at frame 4 and 0.25 at frame 6.
    line[at] = x + feedback * echoed;
    x += mix * echoed;
    at = (at + 1) % line.size();
  }
}

int EchoTailFrames(int delayFrames, double feedback) {
  if (delayFrames <= 0) return 0;
  // Solves feedback^n = 0.001 for n: feedback 0.5 gives 9.97, so 10 repeats. Feedback must be
  // below 1, as the logarithm is 0 there.
  const int repeats = feedback > 0.001 ? static_cast<int>(std::ceil(std::log(0.001) / std::log(feedback))) : 1;
  return delayFrames * std::max(1, repeats);
}

// From 0.3 s at size 0 to 2 s at size 1.
double ReverbTailSeconds(double size) { return 0.3 + 1.7 * size; }

namespace {

// A delay line fed back through a one-pole low-pass, so high tones die away sooner than low ones,
// as in a real room. `frames` must be at least 1.
class Comb {
 public:
  Comb(int frames, double feedback, double damp) : line_(static_cast<size_t>(frames), 0.0), fb_(feedback), damp_(damp) {}
  double Process(double x) {
    const double out = line_[at_];
    low_ = out * (1 - damp_) + low_ * damp_;
    line_[at_] = x + low_ * fb_;
    at_ = (at_ + 1) % line_.size();
    return out;
  }

 private:
  std::vector<double> line_;
  double fb_, damp_;
  double low_ = 0;
  size_t at_ = 0;
};

// Thickens the combs' echoes: a single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on,
// one delay apart.
class AllPass {
 public:
  explicit AllPass(int frames) : line_(static_cast<size_t>(frames), 0.0) {}
  double Process(double x) {
    const double held = line_[at_];
    const double out = held - x;
    line_[at_] = x + held * 0.5;
    at_ = (at_ + 1) % line_.size();
    return out;
  }

 private:
  std::vector<double> line_;
  size_t at_ = 0;
};

void ReverbChannel(std::vector<double>& signal, double mix, double size, int rate, int spread) {
  // Lengths of the classic small-room design at 44.1 kHz, scaled to the rate
  // and shortened for small rooms.
  static constexpr int kCombs[] = {1116, 1277, 1422, 1557};
  static constexpr int kAllPasses[] = {556, 341};
  const double scale = rate / 44100.0 * (0.45 + 0.55 * size);
  // Runs from 0.70 to 0.95 for sizes 0 to 1. It has to stay below 1, or the combs would never fade
  // and the square root in the gain below would fail.
  const double feedback = 0.70 + 0.25 * size;
  std::vector<Comb> combs;
  for (int frames : kCombs) combs.emplace_back(std::max(1, static_cast<int>((frames + spread) * scale)), feedback, 0.35);
  std::vector<AllPass> passes;
  for (int frames : kAllPasses) passes.emplace_back(std::max(1, static_cast<int>((frames + spread) * scale)));
  // Four combs of feedback g raise white noise by about 2 / sqrt(1 - g^2) and
  // the all-passes by a little more; undoing that keeps the wet level near the
  // dry one (within about 30 % from the smallest room to the largest), so that
  // "mix" means about what it says.
  const double gain = 0.6 * std::sqrt(1 - feedback * feedback) / 2;
  for (double& x : signal) {
    double wet = 0;
    // The combs all hear the same input and are summed; the all-passes then run one after the
    // other on that sum.
    for (Comb& c : combs) wet += c.Process(x);
    for (AllPass& a : passes) wet = a.Process(wet);
    // The dry sound gives way by only half of `mix`, so at mix 1 half of it is still there.
    x = x * (1 - mix * 0.5) + wet * gain * mix;
  }
}

}  // namespace

void Reverb(std::vector<double>& left, std::vector<double>& right, double mix, double size, int rate) {
  if (mix <= 0) return;
  ReverbChannel(left, mix, size, rate, 0);
  // Every delay is 23 frames longer before scaling, so the two sides do not echo in step.
  ReverbChannel(right, mix, size, rate, 23);
}

}  // namespace synth
