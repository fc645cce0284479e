/*
 * Turns JSON text into live hierarchies of scene objects. Parsing leaves a JSON tree in a
 * Template, and each instantiation walks that tree with its own TemplateBuild: BuildObject makes
 * the objects, one recursion per level, and ResolveAll then looks up the references waiting in
 * refs, which needs the finished hierarchy. Creation hooks run last, once the references have
 * resolved. A failure sets a flag that stops the build, and Abandon destroys what was made. Scene
 * files go the same way through JsonSceneSource, but with several roots, so their references begin
 * with a root's name.
 */
#include "engine/data/template.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/field_reader.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"
#include "engine/data/template_build.h"

namespace engine {
using json = nlohmann::json;

struct Template::Data {
  json root;  // a template's root object, or a scene file's {"objects": [...]}
};

Template::~Template() = default;

// Checks only that the text parses and its top is an object; wrong fields and unknown components
// show up in a build. The source name prefixes later log lines and identifies the template when a
// build looks for nesting in itself.
std::shared_ptr<Template> Template::FromText(const std::string& text, const std::string& sourceName) {
  json parsed;
  std::string problem;
  if (!ParseJson(text, parsed, problem)) {
    Log::Error(sourceName + ": " + problem);
    return nullptr;
  }
  if (!parsed.is_object()) {
    Log::Error(sourceName + ": a template must be a JSON object");
    return nullptr;
  }
  auto t = std::shared_ptr<Template>(new Template());
  t->data_ = std::make_unique<Data>();
  t->data_->root = std::move(parsed);
  t->source_ = sourceName;
  return t;
}

std::shared_ptr<Template> Template::FromFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error(file + ": cannot be opened");
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return FromText(ss.str(), file);
}

// ---- building -------------------------------------------------------------

namespace {

// Deepest hierarchy a build makes, nested templates included. The build
// recurses once per level; no scene of ours comes near this.
constexpr int kMaxObjectDepth = 64;

// A member that must be a text: absent gives the fallback, another kind is
// reported (a number as a name must not abort the load).
bool TextMember(const json& node, const char* key, std::string& out) {
  auto it = node.find(key);
  // out keeps what the caller put in it, so an absent name stays "GameObject" in BuildObject and
  // "" in rootName.
  if (it == node.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Writes out only on success. fill is the z that a two-number array lacks, and fill 1 also marks a
// scale: there 2 gives (2, 2, 2) and [2, 3] gives (2, 3, 1), while with fill 0 the number 2 gives
// (2, 2, 0).
bool ReadVec3(const json& v, Vector3& out, float fill) {
  if (v.is_number()) {
    std::optional<float> s = JsonNumber<float>(v);
    if (!s) return false;
    out = {*s, *s, fill == 1 ? *s : fill};
    return true;
  }
  if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
  float c[3] = {0, 0, fill};
  for (size_t i = 0; i < v.size(); ++i) {
    std::optional<float> e = JsonNumber<float>(v[i]);
    if (!e) return false;
    c[i] = *e;
  }
  out = {c[0], c[1], c[2]};
  return true;
}

}  // namespace

std::string Template::rootName() const {
  std::string name;
  TextMember(data_->root, "name", name);
  return name;
}

// Makes one object and, by recursion, what is below it. A non-null result can still be half built:
// bad components or children return the object with failed set, so callers check both. Wrong tags,
// layers and transform values only warn and leave the value as it was.
GameObject* TemplateBuild::BuildObject(const void* nodePtr, Transform* parent) {
  const json& node = *static_cast<const json*>(nodePtr);
  if (!node.is_object()) {
    Fail("an object entry is not a JSON object");
    return nullptr;
  }
  if (std::string name; !TextMember(node, "name", name)) {
    Fail("an object's \"name\" must be a text");
    return nullptr;
  }
  // The root enters with depth 0, so 64 levels pass and the 65th is refused. A nested template
  // costs two levels, one for the node that names it and one for its own root.
  if (depth >= kMaxObjectDepth) {
    Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return nullptr;
  }
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(depth);
  GameObject* object = nullptr;
  if (node.contains("template") && node["template"].is_string()) {
    std::string path = node["template"].get<std::string>();
    auto nested = Resources::Load<Template>(path);
    if (!nested) {
      Fail("template '" + path + "' was not found");
      return nullptr;
    }
    // A template that holds itself, directly or through others, would be
    // built until the stack runs out.
    if (nested->source() == source ||
        std::find(outer.begin(), outer.end(), nested->source()) != outer.end()) {
      Fail("template '" + path + "' holds itself");
      return nullptr;
    }
    // The nested template gets its own build, since its reference paths start at its own root.
    // outer grows by this build's source: when A holds B and B holds A, the build of B has A in
    // outer and refuses it.
    TemplateBuild inner(nested->source());
    inner.outer = outer;
    inner.outer.push_back(source);
    inner.depth = depth;
    object = inner.BuildObject(&nested->data_->root, parent);
    // References inside the nested template are settled here, before this node renames the object
    // or adds components and children of its own.
    if (!object || !inner.ResolveAll({object})) {
      if (object) DestroyImmediate(object);
      Fail("template '" + path + "' could not be built");
      return nullptr;
    }
    created.push_back(object);
  } else {
    std::string name = "GameObject";
    TextMember(node, "name", name);
    std::unique_ptr<Transform> transform;
    if (node.contains("rect")) {
      std::unique_ptr<Component> c = ComponentRegistry::Create("RectTransform");
      auto* t = dynamic_cast<Transform*>(c.get());
      if (!t) {
        Fail("'" + name + "' has a rect, but no RectTransform type is registered");
        return nullptr;
      }
      // Ownership moves only after the cast has succeeded; until then c still frees the component.
      c.release();
      transform.reset(t);
    } else {
      transform = std::make_unique<Transform>();
    }
    Transform* rawTransform = transform.get();
    object = GameObject::CreateWithTransform(name, parent, std::move(transform));
    if (!object) return nullptr;
    // Objects with a parent go when the parent is destroyed, so only parentless ones are listed.
    if (!parent) created.push_back(object);
    if (node.contains("rect")) {
      FieldReader rect(&node["rect"], this, object, "RectTransform");
      rawTransform->Deserialize(rect);
    }
  }
  // From here on the node's own values go over what the object already has: for a nested template
  // they override its root's name, tag, layer and transform, and after a rect they change the
  // RectTransform it filled.
  if (node.contains("name") && node["name"].is_string()) object->SetName(node["name"].get<std::string>());
  if (node.contains("tag")) {
    if (node["tag"].is_string())
      object->SetTag(node["tag"].get<std::string>());
    else
      Warn(object, "tag must be a text");
  }
  if (node.contains("template") && !node["template"].is_string()) Warn(object, "template must be a path (a text)");
  if (node.contains("layer")) {
    std::optional<int> layer = node["layer"].is_number_integer() ? JsonNumber<int>(node["layer"]) : std::nullopt;
    if (layer && *layer >= 0 && *layer < 32)
      object->SetLayer(*layer);
    else
      Warn(object, "layer must be a whole number from 0 to 31");
  }
  Transform* t = object->transform();
  Vector3 v;
  if (node.contains("position")) {
    if (ReadVec3(node["position"], v, 0))
      t->SetLocalPosition(v);
    else
      Warn(object, "position must be [x, y] or [x, y, z]");
  }
  if (node.contains("rotation")) {
    // The plain number is tried first because ReadVec3 would accept it too: 45 must give (0, 0,
    // 45), not (45, 45, 0).
    if (std::optional<float> z = JsonNumber<float>(node["rotation"]))
      t->SetLocalEulerAngles({0, 0, *z});
    else if (ReadVec3(node["rotation"], v, 0))
      t->SetLocalEulerAngles(v);
    else
      Warn(object, "rotation must be a number or [x, y, z]");
  }
  if (node.contains("scale")) {
    if (ReadVec3(node["scale"], v, 1))
      t->SetLocalScale(v);
    else
      Warn(object, "scale must be a number or [x, y(, z)]");
  }
  // Inactive before anything is added, so that nothing wakes during the build.
  if (node.contains("active") && node["active"].is_boolean() && !node["active"].get<bool>()) object->SetActive(false);

  if (node.contains("components")) {
    if (!node["components"].is_array()) {
      Fail("'components' of '" + object->name() + "' must be an array");
      return object;
    }
    for (const json& entry : node["components"]) {
      std::string type;
      if (!entry.is_object() || !TextMember(entry, "type", type)) {
        Fail("a component of '" + object->HierarchyPath() + "' has no \"type\" text");
        return object;
      }
      std::unique_ptr<Component> c = ComponentRegistry::Create(type);
      if (!c) {
        Fail("unknown component type '" + type + "' on '" + object->HierarchyPath() + "'");
        return object;
      }
      Component* raw = object->AddComponentDeferred(std::move(c));
      FieldReader reader(&entry, this, object, type);
      raw->Deserialize(reader);
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) {
      Fail("'children' of '" + object->name() + "' must be an array");
      return object;
    }
    for (const json& child : node["children"]) {
      BuildObject(&child, object->transform());
      if (failed) return object;
    }
  }
  return object;
}

// Runs after all objects exist, so a reference may name one that comes later in the file. The
// first that fails ends the loop with the earlier ones already assigned, which is why callers then
// destroy the whole hierarchy.
bool TemplateBuild::ResolveAll(const std::vector<GameObject*>& roots) {
  if (failed) return false;
  for (auto& ref : refs) {
    GameObject* base = roots.empty() ? nullptr : roots.front();
    std::string_view path = ref.path;
    if (sceneFile) {
      // The first name picks a root object of the scene.
      size_t slash = path.find('/');
      // For "ui/panel/ok" first is "ui" and "panel/ok" is looked up below that root; without a
      // slash the whole path is the root's name. If roots share a name, the last one is taken.
      std::string_view first = path.substr(0, slash);
      base = nullptr;
      for (GameObject* r : roots)
        if (r->name() == first) base = r;
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    Transform* target = base ? base->transform()->Find(path) : nullptr;
    if (!target || !ref.assign(target->gameObject())) {
      Fail("reference '" + ref.path + "' of " + ref.typeName + "." + ref.field + " on '" +
           ref.owner->HierarchyPath() + "' resolves to nothing");
      return false;
    }
  }
  return true;
}

void TemplateBuild::Fail(const std::string& problem) {
  if (!failed) Log::Error(source + ": " + problem);
  failed = true;
}

void TemplateBuild::Warn(GameObject* object, const std::string& problem) {
  Log::Warning(source + ": '" + object->HierarchyPath() + "': " + problem);
}

// Goes backwards, newest first. The same root may be listed twice, by BuildObject and by
// Instantiate, and the get() test skips an entry whose object is already gone.
void TemplateBuild::Abandon() {
  for (auto it = created.rbegin(); it != created.rend(); ++it)
    if (GameObject* o = it->get()) DestroyImmediate(o);
  created.clear();
}

GameObject* Instantiate(const Template& templ, Transform* parent) {
  TemplateBuild build(templ.source());
  GameObject* root = build.BuildObject(&templ.data_->root, parent);
  if (!root) {
    build.Abandon();
    return nullptr;
  }
  // BuildObject lists a root only when it has no parent, so a half-built one under a parent has to
  // be added before Abandon can find it.
  if (build.failed) {
    build.created.push_back(root);
    build.Abandon();
    return nullptr;
  }
  if (build.failed || !build.ResolveAll({root})) {
    build.created.push_back(root);
    build.Abandon();
    return nullptr;
  }
  if (World* w = World::Current()) w->RunCreationHooks(root);
  return root;
}

GameObject* Instantiate(const std::shared_ptr<Template>& templ, Transform* parent) {
  if (!templ) {
    Log::Error("Instantiate: the template is missing");
    return nullptr;
  }
  return Instantiate(*templ, parent);
}

// The creation hooks have already run when the position is set, so they see the position from the
// file.
GameObject* Instantiate(const std::shared_ptr<Template>& templ, Vector3 position, Transform* parent) {
  GameObject* o = Instantiate(templ, parent);
  if (o) o->transform()->SetPosition(position);
  return o;
}

// ---- scene files ----------------------------------------------------------

class JsonSceneSource : public SceneSource {
 public:
  std::shared_ptr<void> Prepare(const std::string& name) override {
    std::string file = Resources::FindFile("scenes/" + name, {".json"});
    if (file.empty()) {
      Log::Error("scene '" + name + "': no file scenes/" + name + ".json");
      return nullptr;
    }
    auto t = Template::FromFile(file);
    if (!t) return nullptr;
    if (!t->data_->root.contains("objects") || !t->data_->root["objects"].is_array()) {
      Log::Error(file + ": a scene file needs an \"objects\" array");
      return nullptr;
    }
    return t;
  }

  // prepared must be what Prepare returned, since the cast back to Template is unchecked. All
  // roots are built before any reference is resolved, so one root may refer to another.
  void Build(const std::string& name, const std::shared_ptr<void>& prepared) override {
    auto t = std::static_pointer_cast<Template>(prepared);
    TemplateBuild build(t->source());
    build.sceneFile = true;
    std::vector<GameObject*> roots;
    for (const json& node : t->data_->root["objects"]) {
      GameObject* o = build.BuildObject(&node, nullptr);
      if (build.failed) break;
      if (o) roots.push_back(o);
    }
    if (build.failed || !build.ResolveAll(roots)) {
      // A broken scene file loads as an empty scene: the app goes on.
      build.Abandon();
      return;
    }
    if (World* w = World::Current())
      for (GameObject* r : roots)
        if (r->IsAlive()) w->RunCreationHooks(r);
  }
};

// Must run before the first template or scene is loaded; nested templates rely on the same loader.
void InstallDataLoaders() {
  Resources::RegisterLoader<Template>({".json"}, [](const std::string& file) { return Template::FromFile(file); });
  SceneManager::SetSceneSource(std::make_shared<JsonSceneSource>());
}

}  // namespace engine
