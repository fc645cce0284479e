// Reading clips and controllers from JSON. The only file of engine/anim that
// includes nlohmann-json (it is costly to compile). Problems are logged with
// the file's name; a bad entry is skipped, a file that is not JSON is refused.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/checked_number.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"
#include "engine/render/scene/sprite.h"

namespace engine {
namespace {
using Json = nlohmann::json;

// Turns JSON text into animation clips and animator controllers. The FromFile methods read the
// text and pass it to FromJson, which parses it through ParseObject. A clip is then filled by
// ClipFromJson with one ReadCurve per curve. A controller is filled in the order parameters,
// states, transitions, because transitions refer to the other two by name; its states build clips
// inline or load them through Resources. A file that can't be used as a whole is logged as an
// error and gives null, while a bad entry is left out and the rest is kept.
bool ReadText(const std::string& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("animation: cannot open " + file);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Returns true only when out holds a JSON object, which the callers rely on. After false, out may
// still hold some other value and must not be used.
bool ParseObject(const std::string& text, const std::string& source, Json& out) {
  std::string problem;
  if (!ParseJson(text, out, problem)) {
    // The text of problem is compared so that the sentence reads well: "is not valid JSON", or "is
    // refused: ..." for any other reason.
    Log::Error("animation: " + source + " is " + (problem == "not valid JSON" ? problem : "refused: " + problem));
    return false;
  }
  if (!out.is_object()) {
    Log::Error("animation: " + source + " does not hold a JSON object");
    return false;
  }
  return true;
}

// A number member as a T; absent or of another kind gives the fallback, and a
// number outside T's range is logged and gives the fallback too.
template <class T = float>
T Number(const Json& j, const char* key, T fallback, const std::string& source) {
  // find() on a value that is not an object gives end(), so that case ends in the fallback as
  // well.
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  // An empty result means the number doesn't fit T: 3000000000 read as an int is logged and
  // replaced by the fallback.
  if (std::optional<T> v = JsonNumber<T>(*it)) return *v;
  Log::Warning("animation: " + source + ": \"" + key + "\" " + it->dump() + " is out of range; " +
               NumberText(fallback) + " used");
  return fallback;
}

// A member of another kind counts as absent and is not logged, so a caller that needs the text has
// to check for an empty result.
std::string String(const Json& j, const char* key, const std::string& fallback = {}) {
  auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

// Only a JSON true or false counts; 1 or "true" gives the fallback.
bool Bool(const Json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

// "localPosition.x" -> property, first component, and whether a suffix fixed it.
bool ParseProperty(std::string_view name, AnimProperty& property, int& first, bool& hasComponent) {
  std::string_view base = name, suffix;
  // Splits at the first dot. "color.g" becomes base "color" and suffix "g"; "color.g.b" leaves the
  // suffix "g.b", which the length check below refuses.
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    base = name.substr(0, dot);
    suffix = name.substr(dot + 1);
  }
  if (base == "localPosition" || base == "position")
    property = AnimProperty::LocalPosition;
  else if (base == "localScale" || base == "scale")
    property = AnimProperty::LocalScale;
  else if (base == "localEulerAngles" || base == "rotation")
    property = AnimProperty::LocalEulerAngles;
  else if (base == "color")
    property = AnimProperty::Color;
  else if (base == "sprite")
    property = AnimProperty::Sprite;
  else if (base == "active")
    property = AnimProperty::Active;
  else
    return false;
  first = 0;
  // A trailing dot leaves an empty suffix, so "color." means the whole property.
  hasComponent = !suffix.empty();
  if (!hasComponent) return true;
  // A sprite or an active flag has no parts to pick from, so any suffix is an error.
  if (property == AnimProperty::Sprite || property == AnimProperty::Active) return false;
  static constexpr std::string_view xyz = "xyz", rgba = "rgba";
  std::string_view letters = property == AnimProperty::Color ? rgba : xyz;
  if (suffix.size() != 1 || letters.find(suffix[0]) == std::string_view::npos) return false;
  // The letter's place is the component's index: "localPosition.y" gives 1, "color.a" gives 3.
  first = static_cast<int>(letters.find(suffix[0]));
  return true;
}

// The values of one key: a number, an array of numbers, a colour string, a bool.
bool KeyValues(const Json& v, AnimProperty property, std::vector<float>& out) {
  // The caller passes the same vector for key after key, so old values have to go first.
  out.clear();
  if (v.is_number()) {
    std::optional<float> f = JsonNumber<float>(v);
    if (!f) return false;
    out.push_back(*f);
  } else if (v.is_boolean()) {
    out.push_back(v.get<bool>() ? 1.0f : 0.0f);
  } else if (v.is_string() && property == AnimProperty::Color) {
    Color c;
    // A colour string yields four numbers whatever its form, so a curve that mixes it with [r, g,
    // b] arrays fails the equal-size check in ReadCurve.
    if (!Color::TryParseHtml(v.get<std::string>(), c)) return false;
    out = {c.r, c.g, c.b, c.a};
  } else if (v.is_array()) {
    for (const Json& e : v) {
      std::optional<float> f = JsonNumber<float>(e);
      if (!f) return false;
      out.push_back(*f);
    }
  } else {
    return false;
  }
  // The bounds matter to ReadCurve: it copies this many numbers into a key's value array and takes
  // a count of 0 to mean that no key has been read yet.
  return !out.empty() && out.size() <= 4;
}

// Adds one curve to the clip. Except for sprites, keys are gathered in local vectors and AddCurve
// comes last, so a curve with one bad key leaves the clip untouched. A sprite curve is added first
// and loses just its bad keys.
void ReadCurve(const Json& jc, AnimationClip& clip, const std::string& source) {
  std::string propertyName = String(jc, "property");
  AnimProperty property;
  int first = 0;
  bool hasComponent = false;
  if (!ParseProperty(propertyName, property, first, hasComponent)) {
    Log::Warning("animation: " + source + ": unknown property '" + propertyName + "'; curve skipped");
    return;
  }
  auto keys = jc.find("keys");
  if (keys == jc.end() || !keys->is_array() || keys->empty()) {
    Log::Warning("animation: " + source + ": curve '" + propertyName + "' has no keys; skipped");
    return;
  }
  Interpolation interpolation = Interpolation::Linear;
  std::string interp = String(jc, "interpolation", "linear");
  if (interp == "step")
    interpolation = Interpolation::Step;
  else if (interp == "smooth")
    interpolation = Interpolation::Smooth;
  else if (interp != "linear")
    Log::Warning("animation: " + source + ": unknown interpolation '" + interp + "'; linear used");

  // Each key is {"t": time, "v": value} or [time, value...].
  struct RawKey {
    float time;
    // Points into the JSON document for the object form, or at this key's own packed value for the
    // array form.
    const Json* value;
    Json packed;
  };
  std::vector<RawKey> raw;
  for (const Json& k : *keys) {
    std::optional<float> time;
    // contains() has to come before k["t"]: on a const object, indexing a missing key is undefined
    // behaviour in nlohmann-json.
    if (k.is_object() && k.contains("t") && (time = JsonNumber<float>(k["t"])) && k.contains("v")) {
      raw.push_back({*time, &k["v"], {}});
    } else if (k.is_array() && k.size() >= 2 && (time = JsonNumber<float>(k[0]))) {
      // The pointer stays null for now. Growing raw moves its elements, which would leave a
      // pointer to packed aimed at the old place.
      RawKey r{*time, nullptr, {}};
      // [0.5, 1] packs the plain number 1, while [0.5, 1, 2] packs the array [1, 2], so both forms
      // reach KeyValues like the "v" of an object key.
      if (k.size() == 2)
        r.packed = k[1];
      else
        r.packed = Json(std::vector<Json>(k.begin() + 1, k.end()));
      raw.push_back(std::move(r));
    } else {
      Log::Warning("animation: " + source + ": a key of '" + propertyName + "' is not {\"t\", \"v\"} or [t, v]");
      return;
    }
  }
  // raw grows no further from here on, so the addresses of the packed values are now stable.
  for (RawKey& r : raw)
    if (!r.value) r.value = &r.packed;

  if (property == AnimProperty::Sprite) {
    // Sprite keys carry no numbers of their own: value[0] is an index into the curve's sprites
    // list. The interpolation read above is not passed on here.
    AnimationCurve& c = clip.AddCurve(String(jc, "path"), property, 0, 1);
    c.component = String(jc, "component");
    for (const RawKey& r : raw) {
      if (!r.value->is_string()) {
        Log::Warning("animation: " + source + ": a sprite key needs a sprite path");
        continue;
      }
      std::string path = r.value->get<std::string>();
      // An empty path stands for no sprite and is stored as null without a warning. A path that
      // isn't found is also stored as null, so its key keeps its place in time.
      std::shared_ptr<Sprite> sprite = path.empty() ? nullptr : Resources::Load<Sprite>(path);
      if (!path.empty() && !sprite) Log::Warning("animation: " + source + ": sprite '" + path + "' was not found");
      Keyframe key;
      key.time = r.time;
      // Must be read before the push below: the first key gets index 0, the second 1.
      key.value[0] = static_cast<float>(c.sprites.size());
      c.sprites.push_back(std::move(sprite));
      c.keys.push_back(key);
    }
    return;
  }

  std::vector<float> values;
  int count = 0;
  std::vector<Keyframe> parsed;
  for (const RawKey& r : raw) {
    if (!KeyValues(*r.value, property, values)) {
      Log::Warning("animation: " + source + ": a key of '" + propertyName + "' has a value of the wrong kind");
      return;
    }
    // The first key sets the size that the others must match.
    if (count == 0) count = static_cast<int>(values.size());
    if (static_cast<int>(values.size()) != count) {
      Log::Warning("animation: " + source + ": the keys of '" + propertyName + "' differ in size; curve skipped");
      return;
    }
    Keyframe key;
    key.time = r.time;
    for (int i = 0; i < count; ++i) key.value[i] = values[i];
    parsed.push_back(key);
  }
  // "rotation" with a single number such as 30 turns about z, component 2. Three numbers keep
  // first at 0 and fill x, y and z.
  if (property == AnimProperty::LocalEulerAngles && !hasComponent && count == 1) first = 2;  // a 2D turn
  // A name such as "localScale.y" already picks the component, so [1, 2] as its value has no
  // meaning.
  if (hasComponent && count != 1) {
    Log::Warning("animation: " + source + ": '" + propertyName + "' takes one number per key");
    return;
  }
  // Refuses "localPosition" with a lone 5, which doesn't say which axis is meant. The test on
  // first lets the 2D turn through, as it was moved to 2 above.
  if (!hasComponent && property != AnimProperty::Active && count < 2 && first == 0) {
    Log::Warning("animation: " + source + ": '" + propertyName + "' takes two or more numbers per key");
    return;
  }
  // Keeps the components within the property: four for a colour, three for the others. Position
  // with four numbers gives 0 + 4 > 3 and is refused; the 2D turn gives 2 + 1 = 3 and passes.
  if (first + count > (property == AnimProperty::Color ? 4 : 3) && property != AnimProperty::Active) {
    Log::Warning("animation: " + source + ": '" + propertyName + "' has too many numbers per key");
    return;
  }
  AnimationCurve& c = clip.AddCurve(String(jc, "path"), property, first, property == AnimProperty::Active ? 1 : count,
                                    interpolation);
  c.component = String(jc, "component");
  c.keys = std::move(parsed);
}

std::shared_ptr<AnimationClip> ClipFromJson(const Json& j, const std::string& source) {
  auto clip = std::make_shared<AnimationClip>();
  // Falls back to the last part of the source, such as "run.json". AnimationClip::FromFile
  // recognises that form and shortens it.
  clip->name = String(j, "name", std::filesystem::path(source).filename().string());
  // "length" wins over "duration". The inner call is evaluated first, so a duration out of range
  // is logged even when a length is given.
  clip->length = Number(j, "length", Number(j, "duration", 0.0f, source), source);
  clip->loop = Bool(j, "loop", false);
  if (auto curves = j.find("curves"); curves != j.end()) {
    if (!curves->is_array())
      Log::Warning("animation: " + source + ": \"curves\" is not an array");
    else
      for (const Json& jc : *curves)
        if (jc.is_object()) ReadCurve(jc, *clip, source);
  }
  if (auto events = j.find("events"); events != j.end() && events->is_array()) {
    for (const Json& je : *events) {
      if (!je.is_object()) continue;
      AnimationEventSpec e;
      e.time = Number(je, "time", 0.0f, source);
      // "name" is accepted when "function" is absent; an event with neither is skipped below.
      e.functionName = String(je, "function", String(je, "name"));
      e.stringParameter = String(je, "string");
      e.intParameter = Number<int>(je, "int", 0, source);
      e.floatParameter = Number(je, "float", 0.0f, source);
      if (e.functionName.empty()) {
        Log::Warning("animation: " + source + ": an event names no function; skipped");
        continue;
      }
      clip->AddEvent(std::move(e));
    }
  }
  // Called once all curves and events are in, so anything new that fills the clip belongs above
  // this line.
  clip->Finish();
  return clip;
}

// The resource folder of a file under one of the asset roots ("" when under none).
std::string ResourceFolderOf(const std::string& file) {
  return std::filesystem::path(Resources::ResourcePathOf(file)).parent_path().generic_string();
}

// Accepts a clip written inline or a resource path. A null result is no failure for the caller,
// which then makes a state without a clip.
std::shared_ptr<AnimationClip> StateClip(const Json& v, const std::string& source, const std::string& folder) {
  if (v.is_object()) return ClipFromJson(v, source);
  if (!v.is_string()) return nullptr;
  std::string path = v.get<std::string>();
  // "./run" with folder "cats/anim" becomes "cats/anim/run"; with no folder it becomes "run".
  // Other paths are used as they stand.
  if (path.rfind("./", 0) == 0) path = folder.empty() ? path.substr(2) : folder + "/" + path.substr(2);
  auto clip = Resources::Load<AnimationClip>(path);
  if (!clip) Log::Warning("animation: " + source + ": clip '" + path + "' was not found; the state is empty");
  return clip;
}

// An unknown name also returns Trigger, so the result means something only when ok is true.
AnimatorParameterType ParameterType(const std::string& name, bool& ok) {
  ok = true;
  if (name == "trigger") return AnimatorParameterType::Trigger;
  if (name == "bool") return AnimatorParameterType::Bool;
  if (name == "int") return AnimatorParameterType::Int;
  if (name == "float") return AnimatorParameterType::Float;
  ok = false;
  return AnimatorParameterType::Trigger;
}

// Leaves out untouched when it returns false; the caller's mode is uninitialised then and must not
// be read.
bool ConditionModeOf(const std::string& name, ConditionMode& out) {
  static const std::pair<const char*, ConditionMode> modes[] = {
      {"if", ConditionMode::If},         {"ifNot", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},
      {"less", ConditionMode::Less},     {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual}};
  for (const auto& [n, m] : modes)
    if (name == n) {
      out = m;
      return true;
    }
  return false;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& text, const std::string& sourceName) {
  Json j;
  if (!ParseObject(text, sourceName, j)) return nullptr;
  return ClipFromJson(j, sourceName);
}

std::shared_ptr<AnimationClip> AnimationClip::FromFile(const std::string& file) {
  std::string text;
  if (!ReadText(file, text)) return nullptr;
  auto clip = FromJson(text, file);
  // A name equal to the file name normally means that the JSON gave none. It is cut at the first
  // dot, so "cat.run.json" becomes "cat".
  if (clip && clip->name == std::filesystem::path(file).filename().string()) {
    std::string stem = clip->name;
    clip->name = stem.substr(0, stem.find('.'));
  }
  return clip;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& text,
                                                                 const std::string& sourceName,
                                                                 const std::string& folderPath) {
  Json j;
  if (!ParseObject(text, sourceName, j)) return nullptr;
  auto c = std::make_shared<AnimatorController>();
  c->name = sourceName;

  if (auto params = j.find("parameters"); params != j.end() && params->is_array()) {
    for (const Json& jp : *params) {
      std::string name = jp.is_object() ? String(jp, "name") : "";
      bool ok = false;
      // A missing type means trigger, but an entry that isn't an object passes an empty name,
      // which sets ok to false and skips it.
      AnimatorParameterType type = ParameterType(jp.is_object() ? String(jp, "type", "trigger") : "", ok);
      if (name.empty() || !ok) {
        Log::Warning("animation: " + sourceName + ": a parameter needs a name and a type (trigger, bool, int, float)");
        continue;
      }
      // p refers into the parameters container, so it is used only within this pass, before
      // another parameter is added.
      AnimatorParameter& p = c->parameters[c->AddParameter(name, type)];
      if (auto d = jp.find("default"); d != jp.end()) {
        if (d->is_boolean()) p.defaultBool = d->get<bool>();
        if (d->is_number()) {
          // The number is tried as both kinds. For 3000000000 only the float fits: a float
          // parameter takes it, while an int parameter is warned about and keeps its initial
          // default.
          std::optional<float> f = JsonNumber<float>(*d);
          std::optional<int> i = JsonNumber<int>(*d);
          if (f && i) {
            p.defaultFloat = *f;
            p.defaultInt = *i;
          } else if (f && type != AnimatorParameterType::Int) {
            p.defaultFloat = *f;
          } else {
            Log::Warning("animation: " + sourceName + ": the default " + d->dump() + " of parameter '" + name +
                         "' is out of range; 0 used");
          }
        }
      }
    }
  }

  auto states = j.find("states");
  if (states == j.end() || !states->is_array() || states->empty()) {
    Log::Error("animation: " + sourceName + " has no states");
    return nullptr;
  }
  for (const Json& js : *states) {
    std::string name = js.is_object() ? String(js, "name") : "";
    if (name.empty()) {
      Log::Warning("animation: " + sourceName + ": a state has no name; skipped");
      continue;
    }
    // A negative index means that the name isn't taken yet.
    if (c->StateIndex(name) >= 0) {
      Log::Warning("animation: " + sourceName + ": state '" + name + "' is named twice; the first is kept");
      continue;
    }
    std::shared_ptr<AnimationClip> clip;
    // The source gets "#" and the state's name added, so messages about an inline clip, and its
    // fallback name, tell which state it belongs to.
    if (auto jc = js.find("clip"); jc != js.end()) clip = StateClip(*jc, sourceName + "#" + name, folderPath);
    int index = c->AddState(name, clip, Number(js, "speed", 1.0f, sourceName));
    // The state's own "loop" decides; without it the clip's setting applies, and without a clip it
    // is false.
    c->states[index].loop = Bool(js, "loop", clip ? clip->loop : false);
  }
  // The array had entries, but each one was skipped. Refusing here also guarantees that index 0
  // exists for the fallback below.
  if (c->states.empty()) {
    Log::Error("animation: " + sourceName + " has no usable state");
    return nullptr;
  }
  std::string def = String(j, "defaultState");
  if (!def.empty()) {
    c->defaultState = c->StateIndex(def);
    // An unknown name has just stored a negative index, which must not stay in the controller.
    if (c->defaultState < 0) {
      Log::Warning("animation: " + sourceName + ": default state '" + def + "' is unknown; the first state is used");
      c->defaultState = 0;
    }
  }

  if (auto transitions = j.find("transitions"); transitions != j.end() && transitions->is_array()) {
    for (const Json& jt : *transitions) {
      if (!jt.is_object()) continue;
      // Without "from" the transition gets "*" as its source. A null result drops the entry, and t
      // is not kept beyond this pass.
      AnimatorTransition* t = c->AddTransition(String(jt, "from", "*"), String(jt, "to"));
      if (!t) continue;
      bool ok = true;
      if (auto conds = jt.find("conditions"); conds != jt.end() && conds->is_array()) {
        for (const Json& jc : *conds) {
          std::string param = jc.is_object() ? String(jc, "param") : "";
          ConditionMode mode;
          // A missing mode means "if". A condition that isn't an object passes an empty name and
          // ends in the same warning.
          if (!ConditionModeOf(jc.is_object() ? String(jc, "mode", "if") : "", mode)) {
            Log::Warning("animation: " + sourceName + ": unknown condition mode on '" + param + "'");
            ok = false;
            break;
          }
          if (!c->AddCondition(*t, param, mode, jc.is_object() ? Number(jc, "value", 0.0f, sourceName) : 0)) {
            // One bad condition drops the whole transition: kept without it, the transition would
            // have fewer demands to meet and could fire too early.
            ok = false;
            break;
          }
        }
      }
      if (auto exit = jt.find("exitTime"); exit != jt.end() && exit->is_number()) {
        if (std::optional<float> at = JsonNumber<float>(*exit)) {
          t->hasExitTime = true;
          t->exitTime = *at;
        } else {
          // With no conditions, a transition whose exitTime was ignored still gets the exit time
          // of 1 set below.
          Log::Warning("animation: " + sourceName + ": exitTime " + exit->dump() + " is out of range; ignored");
        }
      }
      // Without conditions a transition waits for the end of the state's pass.
      if (t->conditions.empty() && !t->hasExitTime) {
        t->hasExitTime = true;
        t->exitTime = 1;
      }
      t->canTransitionToSelf = Bool(jt, "toSelf", true);
      if (!ok) {
        Log::Warning("animation: " + sourceName + ": transition to '" + String(jt, "to") + "' skipped");
        // Removes the entry AddTransition put at the end in this pass; nothing has been added
        // since. t is invalid afterwards, so this has to stay its last step.
        c->transitions.pop_back();
      }
    }
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromFile(const std::string& file) {
  std::string text;
  if (!ReadText(file, text)) return nullptr;
  // The file's resource folder goes along so that clip paths starting with "./" are looked up
  // beside the controller.
  return FromJson(text, file, ResourceFolderOf(file));
}

}  // namespace engine
