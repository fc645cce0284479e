/*
 * Reads typed fields from one JSON object into variables that already hold their defaults. A
 * missing key leaves the variable alone silently, while a value of the wrong kind leaves it alone
 * and logs a warning naming source, object and component type. Child and Array hand out readers on
 * nested nodes with the same context, and Defer records object references on the build. Readers
 * hold plain pointers, so the JSON, build and owner must outlive them.
 */
#include "engine/data/field_reader.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/data/template_build.h"

namespace engine {
using json = nlohmann::json;

namespace {
const json* Node(const void* p) { return static_cast<const json*>(p); }
// Returns nullptr for a null node, a node that is not an object, or a missing key. A key whose
// value is JSON null is still found, so Has is true for it and the Read overloads warn.
const json* Get(const void* node, std::string_view key) {
  const json* n = Node(node);
  if (!n || !n->is_object()) return nullptr;
  auto it = n->find(key);
  return it == n->end() ? nullptr : &*it;
}
// Has static lifetime because source() returns a reference.
const std::string kNoSource = "(no file)";

// Fills out[0..n) from an array of n numbers that fit a float; false otherwise.
bool Floats(const json& v, size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    std::optional<float> f = JsonNumber<float>(v[i]);
    if (!f) return false;
    out[i] = *f;
  }
  return true;
}
}  // namespace

FieldReader::FieldReader(const void* node, TemplateBuild* build, GameObject* owner, std::string typeName)
    : node_(node), build_(build), owner_(owner), typeName_(std::move(typeName)) {}

bool FieldReader::Has(std::string_view key) const { return Get(node_, key) != nullptr; }

const std::string& FieldReader::source() const { return build_ ? build_->source : kNoSource; }

void FieldReader::Warn(std::string_view message) const {
  std::string where = owner_ ? owner_->HierarchyPath() : std::string("?");
  Log::Warning(source() + ": '" + where + "' " + typeName_ + ": " + std::string(message));
}

#define TIDELET_WRONG_KIND(key, kind) Warn("field '" + std::string(key) + "' must be " kind)

void FieldReader::Read(std::string_view key, bool& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  // Integers are accepted too: 0 is false, any other value true.
  if (v->is_boolean()) out = v->get<bool>();
  else if (v->is_number_integer()) out = v->get<std::int64_t>() != 0;
  else TIDELET_WRONG_KIND(key, "true or false");
}

void FieldReader::Read(std::string_view key, int& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  // The number must be written as an integer: 3.0 is stored as a float and gets the warning. true
  // and false become 1 and 0.
  std::optional<int> n = v->is_number_integer() ? JsonNumber<int>(*v) : std::nullopt;
  if (n) out = *n;
  else if (v->is_boolean()) out = v->get<bool>() ? 1 : 0;
  else TIDELET_WRONG_KIND(key, "a whole number from -2147483648 to 2147483647");
}

void FieldReader::Read(std::string_view key, float& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  if (std::optional<float> f = JsonNumber<float>(*v)) out = *f;
  else TIDELET_WRONG_KIND(key, "a number within a float's range");
}

void FieldReader::Read(std::string_view key, double& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  if (std::optional<double> d = JsonNumber<double>(*v)) out = *d;
  else TIDELET_WRONG_KIND(key, "a number");
}

void FieldReader::Read(std::string_view key, std::string& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  if (v->is_string()) out = v->get<std::string>();
  else TIDELET_WRONG_KIND(key, "a text");
}

void FieldReader::Read(std::string_view key, Vector2& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  float c[2];
  if (Floats(*v, 2, c)) out = {c[0], c[1]};
  else TIDELET_WRONG_KIND(key, "[x, y]");
}

void FieldReader::Read(std::string_view key, Vector3& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  // Two numbers are enough: [3, 4] gives (3, 4, 0), so z becomes 0 and does not keep its default.
  float c[3] = {0, 0, 0};
  if (v->is_array() && (v->size() == 2 || v->size() == 3) && Floats(*v, v->size(), c)) out = {c[0], c[1], c[2]};
  else TIDELET_WRONG_KIND(key, "[x, y, z]");
}

void FieldReader::Read(std::string_view key, Color& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  if (v->is_string()) {
    if (!Color::TryParseHtml(v->get<std::string>(), out)) TIDELET_WRONG_KIND(key, "a colour \"#RRGGBB\"");
    return;
  }
  // Alpha starts at 1, so [1, 0, 0] gives an opaque red.
  float c[4] = {0, 0, 0, 1};
  if (v->is_array() && (v->size() == 3 || v->size() == 4) && Floats(*v, v->size(), c)) {
    out = {c[0], c[1], c[2], c[3]};
    return;
  }
  TIDELET_WRONG_KIND(key, "a colour");
}

void FieldReader::Read(std::string_view key, Rect& out) const {
  const json* v = Get(node_, key);
  if (!v) return;
  float c[4];
  if (Floats(*v, 4, c)) out = {c[0], c[1], c[2], c[3]};
  else TIDELET_WRONG_KIND(key, "[x, y, width, height]");
}

// Every element through `convert` (an optional), or nothing at all.
template <class T, class Convert>
static bool ReadList(const json* v, std::vector<T>& out, Convert convert) {
  if (!v->is_array()) return false;
  std::vector<T> values;
  for (const auto& e : *v) {
    std::optional<T> value = convert(e);
    if (!value) return false;
    values.push_back(std::move(*value));
  }
  out = std::move(values);
  return true;
}

void FieldReader::Read(std::string_view key, std::vector<int>& out) const {
  const json* v = Get(node_, key);
  if (v && !ReadList(v, out, [](const json& e) { return e.is_number_integer() ? JsonNumber<int>(e) : std::nullopt; }))
    TIDELET_WRONG_KIND(key, "a list of whole numbers");
}

void FieldReader::Read(std::string_view key, std::vector<float>& out) const {
  const json* v = Get(node_, key);
  if (v && !ReadList(v, out, [](const json& e) { return JsonNumber<float>(e); }))
    TIDELET_WRONG_KIND(key, "a list of numbers");
}

void FieldReader::Read(std::string_view key, std::vector<std::string>& out) const {
  const json* v = Get(node_, key);
  if (v && !ReadList(v, out, [](const json& e) {
        return e.is_string() ? std::optional<std::string>(e.get<std::string>()) : std::nullopt;
      }))
    TIDELET_WRONG_KIND(key, "a list of texts");
}

// A missing or non-object value gives a reader with a null node, without a warning; its reads find
// nothing and keep the defaults, so calls can be chained.
FieldReader FieldReader::Child(std::string_view key) const {
  const json* v = Get(node_, key);
  return FieldReader(v && v->is_object() ? v : nullptr, build_, owner_, typeName_);
}

// Elements are not checked here: one that is not an object gives a reader that finds no keys.
std::vector<FieldReader> FieldReader::Array(std::string_view key) const {
  std::vector<FieldReader> out;
  const json* v = Get(node_, key);
  if (!v) return out;
  if (!v->is_array()) {
    TIDELET_WRONG_KIND(key, "a list");
    return out;
  }
  for (const auto& e : *v) out.emplace_back(&e, build_, owner_, typeName_);
  return out;
}

// Missing and null both mean no reference and return false silently; path is written only when the
// result is true.
bool FieldReader::ReadRefPath(std::string_view key, std::string& path) const {
  const json* v = Get(node_, key);
  if (!v || v->is_null()) return false;
  if (!v->is_string()) {
    TIDELET_WRONG_KIND(key, "a path of object names");
    return false;
  }
  path = v->get<std::string>();
  return true;
}

// Looks nothing up: path and assign are stored on the build with the owner and type name. Without
// a build there is nowhere to store them, so assign is dropped.
void FieldReader::Defer(std::string field, std::string path, std::function<bool(GameObject*)> assign) const {
  if (!build_) {
    Warn("reference '" + path + "' outside a template build is ignored");
    return;
  }
  build_->refs.push_back({std::move(field), std::move(path), typeName_, owner_, std::move(assign)});
}

}  // namespace engine
