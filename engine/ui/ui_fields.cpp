/*
 * Reads enum names and paddings from template fields, leaving the caller's default in place when a
 * field is absent or malformed.
 */
#include "engine/ui/ui_fields.h"

#include <vector>

namespace engine::ui {

bool ReadEnumIndex(const FieldReader& in, std::string_view key, int& out, std::span<const std::string_view> names) {
  // An absent or empty field keeps the default without a warning; only an unknown name is
  // reported.
  if (!in.Has(key)) return false;
  std::string name;
  in.Read(key, name);
  if (name.empty()) return false;
  int i = 0;
  for (std::string_view n : names) {
    if (n == name) {
      // The position in the list is the enum's value: with {"None", "Fade"}, "Fade" gives 1.
      out = i;
      return true;
    }
    ++i;
  }
  std::string known;
  for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
  in.Warn("field '" + std::string(key) + "': unknown value '" + name + "' (one of " + known + ")");
  return false;
}

void ReadOffset(const FieldReader& in, std::string_view key, RectOffset& out) {
  if (!in.Has(key)) return;
  std::vector<float> v;
  in.Read(key, v);
  // Any other count is refused whole, so a padding is never half applied.
  if (v.size() != 4) {
    in.Warn("field '" + std::string(key) + "' must be [left, right, top, bottom]");
    return;
  }
  out = {v[0], v[1], v[2], v[3]};
}

}  // namespace engine::ui
