// Template-field helpers shared by the UI components (internal to engine/ui).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/data/field_reader.h"

namespace engine::ui {

/// Reads an enum written as its name ("MiddleCenter"); the names are listed in
/// the enum's order. An unknown name is logged and leaves `out` as it was.
bool ReadEnumIndex(const FieldReader& in, std::string_view key, int& out, std::span<const std::string_view> names);

template <class E, size_t N>
void ReadEnumName(const FieldReader& in, std::string_view key, E& out, const std::string_view (&names)[N]) {
  int v = static_cast<int>(out);
  if (ReadEnumIndex(in, key, v, names)) out = static_cast<E>(v);
}

/// Four numbers [left, right, top, bottom] (layout padding).
struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};
void ReadOffset(const FieldReader& in, std::string_view key, RectOffset& out);

}  // namespace engine::ui
