// The few signal blocks the synthesiser needs: a noise source that gives the
// same samples on every run, a biquad filter, an echo and a small room reverb.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

/// White noise in -1..1 (xorshift), the same sequence for the same seed.
class Noise {
 public:
  explicit Noise(uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed ? seed : 1) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }
  /// 0..1
  double Uniform() { return (Next() + 1.0) * 0.5; }

 private:
  uint64_t state_;
};

/// A second-order filter (the usual cookbook low-pass and band-pass).
class Biquad {
 public:
  void LowPass(double hz, double q, double rate);
  /// Band-pass with 0 dB at its centre.
  void BandPass(double hz, double q, double rate);
  double Process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Feedback echo, in place on one channel: out = in + mix * echoes.
void Echo(std::vector<double>& signal, int delayFrames, double feedback, double mix);

/// A small room (parallel damped combs, then all-passes), one per channel,
/// with slightly different lengths left and right for width. Adds the wet
/// sound to the dry one in place.
void Reverb(std::vector<double>& left, std::vector<double>& right, double mix, double size, int rate);

/// Frames until a feedback echo has died away below -60 dB.
int EchoTailFrames(int delayFrames, double feedback);
/// Seconds a reverb of this size needs to die away.
double ReverbTailSeconds(double size);

}  // namespace synth
