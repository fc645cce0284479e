/*
 * Converts colours to and from hexadecimal text, and builds, combines, applies and inverts affine
 * matrices. The translation sits in column 3 and points are column vectors, so in a product the
 * right-hand factor acts first. RotateEuler depends on that order, and Inverse reuses
 * MultiplyVector to carry the translation back.
 */
#include "engine/core/math.h"

#include <cstdio>

namespace engine {

bool Color::TryParseHtml(std::string_view text, Color& out) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return false;
  // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 1, 128/255, 0, 1.
  uint32_t channels[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < text.size() / 2; ++i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = text[i * 2 + k];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    channels[i] = v;
  }
  // Reached only once all digits have parsed, so a failed parse leaves out untouched.
  out = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
  return true;
}

std::string Color::ToHtml() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", R8(), G8(), B8(), A8());
  return buf;
}

Matrix4 Matrix4::Translate(Vector3 t) {
  Matrix4 r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
  Matrix4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

Matrix4 Matrix4::RotateEuler(Vector3 d) {
  auto axis = [](int a, float deg) {
    Matrix4 r;
    float c = std::cos(deg * Mathf::Deg2Rad), s = std::sin(deg * Mathf::Deg2Rad);
    // The two axes that turn, in cyclic order: for z (a = 2) they are x and y, so +90 degrees
    // takes +x to +y.
    int i = (a + 1) % 3, j = (a + 2) % 3;
    r.m[i][i] = c;
    r.m[j][i] = -s;
    r.m[i][j] = s;
    r.m[j][j] = c;
    return r;
  };
  // z first, then x, then y, as a 2D engine's scene files expect.
  return axis(1, d.y) * axis(0, d.x) * axis(2, d.z);
}

Matrix4 Matrix4::TRS(Vector3 t, Vector3 e, Vector3 s) {
  Matrix4 r = (e.x == 0 && e.y == 0 && e.z == 0) ? Matrix4{} : RotateEuler(e);
  // Scaling the first three columns equals multiplying by a scale matrix on the right. With no
  // rotation, scale 2 and translation (5, 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
  for (int c = 0; c < 3; ++c) {
    float k = c == 0 ? s.x : (c == 1 ? s.y : s.z);
    for (int row = 0; row < 3; ++row) r.m[c][row] *= k;
  }
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out column 3, so a direction turns and scales but does not shift.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k][row] * b.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

Matrix4 Matrix4::Inverse() const {
  // Affine inverse: invert the 3x3 part, then the translation.
  const float a = m[0][0], b = m[1][0], c = m[2][0];
  const float d = m[0][1], e = m[1][1], f = m[2][1];
  const float g = m[0][2], h = m[1][2], i = m[2][2];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Matrix4 r;
  // A matrix that flattens space, such as one with a zero scale, has no inverse; the caller gets
  // the identity.
  if (std::fabs(det) < 1e-12f) return r;
  float inv = 1.0f / det;
  r.m[0][0] = (e * i - f * h) * inv;
  r.m[1][0] = (c * h - b * i) * inv;
  r.m[2][0] = (b * f - c * e) * inv;
  r.m[0][1] = (f * g - d * i) * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[2][1] = (c * d - a * f) * inv;
  r.m[0][2] = (d * h - e * g) * inv;
  r.m[1][2] = (b * g - a * h) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  Vector3 t{m[3][0], m[3][1], m[3][2]};
  // From p = A*x + t follows x = inv(A)*p - inv(A)*t, so the 3x3 part of r must be complete before
  // this call.
  Vector3 it = r.MultiplyVector(t);
  r.m[3][0] = -it.x;
  r.m[3][1] = -it.y;
  r.m[3][2] = -it.z;
  return r;
}

}  // namespace engine
