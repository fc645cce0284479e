// Small value types of the engine: vectors, colours, rectangles, a rotation
// and an affine 4x4 matrix. Units: world units (100 pixels per unit for
// sprites), angles in degrees as the scene files write them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The lower bound is tested first. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// t is clamped, so the result stays between a and b; LerpUnclamped extrapolates instead, giving 15
// for (0, 10, 1.5) where this gives 10.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends return 0 rather than dividing by zero. Descending ranges work too: (10, 0, 7.5) gives
// -2.5 / -10 = 0.25.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
// The tolerance grows with the larger operand but never drops below 1e-6, so values near zero can
// still match. Around 1000 it is about 0.001, so 1000 and 1000.0005 count as equal.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Returns the target itself once it is within one step, so repeated calls end exactly there
// without overshooting: from 0 to 10 by 3 gives 3, 6, 9, 10. maxDelta is expected to be
// non-negative; a negative one moves away from the target.
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when lengths are only compared with each other or with a squared limit.
  float sqrMagnitude() const { return x * x + y * y; }
  // A vector no longer than 1e-5 gives zero instead of a division by a tiny length, so callers
  // can't count on the result having length 1.
  Vector2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  Vector2& operator+=(Vector2 b) { x += b.x; y += b.y; return *this; }
  Vector2& operator-=(Vector2 b) { x -= b.x; y -= b.y; return *this; }
  // Exact comparison per component, without a tolerance; computed positions may differ in the last
  // bits, where Mathf::Approximately is the looser test.
  friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit as in scene code
  // Drops z silently, so a Vector3 passed through a Vector2 comes back with z = 0. Passing two
  // Vector3 to Vector2::Distance likewise measures in the plane, while Vector3::Distance includes
  // depth.
  constexpr operator Vector2() const { return {x, y}; }    // NOLINT
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Moves along the straight line, so maxDelta limits the total distance and not each axis: from
  // the origin to (3, 4, 0) with 2.5 the length is 5 and the result is (1.5, 2, 0).
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // The first test covers a zero length while maxDelta is non-negative; the second prevents a
    // division by zero when it is negative.
    if (m <= maxDelta || m == 0) return target;
    return current + d / m * maxDelta;
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
  Vector3& operator+=(Vector3 b) { x += b.x; y += b.y; z += b.z; return *this; }
  Vector3& operator-=(Vector3 b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

/// Colour with float channels in [0, 1].
struct Color {
  // A default colour is opaque white, which leaves another colour unchanged under operator*.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  // Blends alpha like the other channels, without weighting the colours by it.
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  /// "#RRGGBB" or "#RRGGBBAA" (the "#" is optional); false when it is not one.
  static bool TryParseHtml(std::string_view text, Color& out);
  std::string ToHtml() const;  // "#RRGGBBAA"
  // Clamping comes first so that the rounded value fits in a byte; channels outside [0, 1]
  // saturate. Rounding to nearest turns 0.5 into 128 (from 127.5) and brings back the byte that
  // TryParseHtml divided by 255.
  uint8_t R8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(r) * 255)); }
  uint8_t G8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(g) * 255)); }
  uint8_t B8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(b) * 255)); }
  uint8_t A8() const { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(a) * 255)); }
  // Multiplies channel by channel, alpha included, so tinting with a half-transparent white halves
  // the opacity.
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
};

// x and y are the corner with the smallest coordinates, given a non-negative width and height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // All four edges count as inside, so a point on the border shared by two adjacent rectangles is
  // in both. A negative width or height contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

/// Column-major affine 4x4 matrix: m[column][row].
struct Matrix4 {
  // Each inner brace is one column, and the default is the identity. Translation therefore lives
  // in m[3][0] to m[3][2]; the builders leave the bottom row at 0, 0, 0, 1.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4 Identity() { return {}; }
  static Matrix4 Translate(Vector3 t);
  static Matrix4 Scale(Vector3 s);
  /// Rotation from Euler angles in degrees, applied z, then x, then y.
  static Matrix4 RotateEuler(Vector3 degrees);
  /// Translation * rotation * scale.
  static Matrix4 TRS(Vector3 t, Vector3 eulerDegrees, Vector3 s);
  // Applies the full transform including translation. It does no perspective divide, as the bottom
  // row is not read.
  Vector3 MultiplyPoint(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4 Inverse() const;
  // The product applies b first and then a, so a parent's matrix belongs on the left of its
  // child's.
  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
};

}  // namespace engine
