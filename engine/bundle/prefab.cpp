// Parsing and instantiating prefab and scene documents. The document is checked once at parse
// time (structure, depth); values are checked against the registry's field descriptions when
// instantiated, because the registry, not the document, knows what a field takes.
#include "engine/bundle/prefab.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/registry/component_registry.h"
#include "engine/registry/field_value.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace sprout::engine {
namespace {

using nlohmann::json;

// One component entry as parsed, kept as data until instantiation. The type is a registry name
// that parsing doesn't look up, so an unknown name surfaces as a warning in Builder::create, not
// as a parse failure. When the document gives no fields, the json member stays null and
// Builder::apply_fields skips the node.
struct ComponentNode {
  std::string type;
  bool enabled = true;
  json fields;  // an object, or null
};

// One object of the document with its subtree held by value. Builder keeps pointers to these nodes
// while it works, so the tree must not be changed or freed during an instantiation. The transform
// sits apart from the components because an object is created around it.
struct ObjectNode {
  std::string name;
  bool active = true;
  int layer = 0;
  std::string tag = "Untagged";
  ComponentNode transform;
  std::vector<ComponentNode> components;
  std::vector<ObjectNode> children;
};

// A mention of an asset found while parsing. Without a kind, Prefab::resolve_assets tries each of
// kReferableKinds under the name, and the kind of the field picks among the results later.
struct AssetRef {
  std::string name;
  std::optional<AssetKind> kind;
};

// Kinds tried for a reference that does not say its kind. Manifests are never referred to.
constexpr AssetKind kReferableKinds[] = {AssetKind::Sprite, AssetKind::Texture, AssetKind::AudioClip,
                                         AssetKind::Text, AssetKind::Prefab};

// Thrown by the parsing helpers to leave any depth of recursion at once, and caught in
// Prefab::parse, which turns it into the error string.
struct ParseError {
  std::string why;
};

// Gives null for a missing key, but a non-null pointer for a key whose value is JSON null, so
// callers must still check the type. A value that is not an object also gives null. The pointer
// leads into `o` and lasts as long as `o` is alive and unchanged.
const json* member(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Collects {"asset": ...} references inside a field value; fails on nesting past the limit.
void collect_refs(const json& value, int depth, std::vector<AssetRef>& out, const std::string& where) {
  // The fields object itself counts as depth 0 and its direct values as depth 1. Bounding the
  // recursion here also bounds it in Builder::convert, which walks the same values later.
  if (depth > Prefab::kMaxDepth) throw ParseError{where + ": field value nested too deep"};
  // Any object with an "asset" key counts as a reference, whatever field it stands in, because
  // field types are not known yet. Its other members are not searched for further references.
  if (value.is_object()) {
    const json* asset = member(value, "asset");
    if (asset) {
      if (!asset->is_string() || asset->get_ref<const std::string&>().empty()) {
        throw ParseError{where + ": an asset reference without a name"};
      }
      AssetRef ref{asset->get<std::string>(), std::nullopt};
      if (const json* kind = member(value, "kind")) {
        ref.kind = kind->is_string() ? parse_asset_kind(kind->get<std::string>()) : std::nullopt;
        // A kind that is present must be valid: a non-string, an unknown name and a manifest all
        // fail the whole parse. Leaving the kind out is the accepted way to say nothing about it.
        if (!ref.kind || *ref.kind == AssetKind::Manifest) {
          throw ParseError{where + ": asset '" + ref.name + "' has an unknown kind"};
        }
      }
      out.push_back(std::move(ref));
      return;
    }
    for (const auto& [k, v] : value.items()) collect_refs(v, depth + 1, out, where);
  } else if (value.is_array()) {
    for (const auto& v : value) collect_refs(v, depth + 1, out, where);
  }
}

// Parses a component entry or, with is_transform, the "transform" entry of an object. The flag
// matters for a missing type alone: a transform then becomes "Transform", while a component is
// refused. References in the fields are appended to `refs`, which the whole document shares.
ComponentNode parse_component(const json& j, const std::string& where, bool is_transform, std::vector<AssetRef>& refs) {
  if (!j.is_object()) throw ParseError{where + ": a component is not an object"};
  ComponentNode c;
  const json* type = member(j, "type");
  if (type) {
    if (!type->is_string() || type->get_ref<const std::string&>().empty()) {
      throw ParseError{where + ": a component type is not a name"};
    }
    c.type = type->get<std::string>();
  } else if (is_transform) {
    c.type = "Transform";
  } else {
    throw ParseError{where + ": a component without a type"};
  }
  if (const json* enabled = member(j, "enabled")) {
    if (!enabled->is_boolean()) throw ParseError{where + " " + c.type + ": 'enabled' is not true or false"};
    c.enabled = enabled->get<bool>();
  }
  if (const json* fields = member(j, "fields")) {
    // An explicit null is accepted and means the same as leaving the fields out.
    if (!fields->is_object() && !fields->is_null()) throw ParseError{where + " " + c.type + ": 'fields' is not an object"};
    c.fields = *fields;
    collect_refs(c.fields, 0, refs, where + " " + c.type);
  }
  return c;
}

// Parses an object and, recursively, its children, throwing ParseError at the first fault. Roots
// come in with depth 0 and an empty parent path. The path built here, such as "Root/Child", serves
// the error messages; it is not stored, and Builder::create builds it again.
ObjectNode parse_object(const json& j, int depth, const std::string& parent_path, std::vector<AssetRef>& refs) {
  if (depth > Prefab::kMaxDepth) throw ParseError{"objects nested deeper than " + std::to_string(Prefab::kMaxDepth)};
  if (!j.is_object()) throw ParseError{(parent_path.empty() ? std::string("a root") : "a child of '" + parent_path + "'") + " is not an object"};
  ObjectNode o;
  const json* name = member(j, "name");
  if (!name || !name->is_string()) {
    throw ParseError{(parent_path.empty() ? std::string("a root") : "a child of '" + parent_path + "'") + " has no name"};
  }
  o.name = name->get<std::string>();
  std::string path = parent_path.empty() ? o.name : parent_path + "/" + o.name;
  if (const json* active = member(j, "active")) {
    if (!active->is_boolean()) throw ParseError{"'" + path + "': 'active' is not true or false"};
    o.active = active->get<bool>();
  }
  if (const json* layer = member(j, "layer")) {
    // The range is tested on the 64-bit value before narrowing to int, so 4294967296 is refused
    // instead of turning into layer 0. An unsigned number past the int64 maximum reads as negative
    // and is refused as well.
    if (!layer->is_number_integer() || layer->get<int64_t>() < 0 || layer->get<int64_t>() > 31) {
      throw ParseError{"'" + path + "': 'layer' is not a layer number (0 to 31)"};
    }
    o.layer = static_cast<int>(layer->get<int64_t>());
  }
  if (const json* tag = member(j, "tag")) {
    if (!tag->is_string()) throw ParseError{"'" + path + "': 'tag' is not a string"};
    o.tag = tag->get<std::string>();
  }
  if (const json* transform = member(j, "transform")) {
    o.transform = parse_component(*transform, "'" + path + "'", true, refs);
  } else {
    o.transform.type = "Transform";
  }
  if (const json* components = member(j, "components")) {
    if (!components->is_array()) throw ParseError{"'" + path + "': 'components' is not a list"};
    for (const auto& c : *components) o.components.push_back(parse_component(c, "'" + path + "'", false, refs));
  }
  if (const json* children = member(j, "children")) {
    if (!children->is_array()) throw ParseError{"'" + path + "': 'children' is not a list"};
    for (const auto& c : *children) o.children.push_back(parse_object(c, depth + 1, path, refs));
  }
  return o;
}

}  // namespace

// Everything a prefab keeps between instantiations. The roots and refs are filled by
// Prefab::parse, the assets later by Prefab::resolve_assets. One name can hold several assets of
// different kinds, such as a texture and a sprite cut from it, hence the vector.
struct Prefab::Document {
  std::vector<ObjectNode> roots;
  std::vector<AssetRef> refs;
  // Folded asset name → what was found under it.
  std::unordered_map<std::string, std::vector<LoadedAsset>> assets;
};

namespace {

// One instantiation in progress.
class Builder {
 public:
  // Stores references, not copies, so the name and the asset map must outlive the builder.
  // Prefab::instantiate_all makes one builder per instantiation and calls create for each root,
  // then apply_fields, place and activate, in that order.
  Builder(const std::string& prefab, const std::unordered_map<std::string, std::vector<LoadedAsset>>& assets)
      : prefab_(prefab), assets_(assets) {}

  // Builds the object, its components and then its children, and records what it made in built_
  // without setting any field. Fields wait until all objects exist, so a reference may point to an
  // object that comes later in the document or under another root.
  GameObject* create(const ObjectNode& node, Transform* parent, const std::string& parent_path) {
    std::string path = parent_path.empty() ? node.name : parent_path + "/" + node.name;
    std::unique_ptr<Transform> transform = make_transform(node.transform, path);
    GameObject* go = GameObject::create_with(node.name, std::move(transform), parent);
    if (parent_path.empty()) {
      // Roots stay inactive until every field is set; nothing below wakes before then.
      go->set_active(false);
      // The root's own active flag is not applied here; the node pointer is kept so that activate
      // can read it.
      roots_.push_back({node.name, Ref<GameObject>(go), &node});
    } else {
      go->set_active(node.active);
    }
    go->set_layer(node.layer);
    go->set_tag(node.tag);
    // The transform is recorded ahead of the object's components, and parents ahead of children,
    // so apply_fields sets them in that order.
    built_.push_back({&node.transform, Ref<Component>(&go->transform()), path});
    for (const auto& c : node.components) {
      const ComponentType* type = ComponentRegistry::find(c.type);
      // A bad component costs that component alone. It never enters built_, so its fields are not
      // looked at either, and the object and its other components are still made.
      if (!type || !type->factory) {
        warn(path, "unknown component type '" + c.type + "'");
        continue;
      }
      std::unique_ptr<Component> component = type->factory();
      // The object already owns the transform from make_transform, so a transform type in the
      // components list is turned away. The test is on the made component, which also catches
      // registered types derived from Transform.
      if (!component || dynamic_cast<Transform*>(component.get())) {
        warn(path, "component type '" + c.type + "' cannot be added to an object");
        continue;
      }
      Component* added = go->add_component(std::move(component), type->callbacks);
      // Disabled while the root is still inactive, so the component is already off when activate
      // switches the root on.
      if (!c.enabled) added->set_enabled(false);
      built_.push_back({&c, Ref<Component>(added), path});
    }
    for (const auto& child : node.children) create(child, &go->transform(), path);
    return go;
  }

  // Converts and sets the fields of everything in built_. Each field stands alone: a failure logs
  // a warning and leaves that field as the factory set it, while the rest still apply.
  // nlohmann::json keeps object keys sorted, so fields are set in key order, not in document
  // order; a setter must not count on another field being set first.
  void apply_fields() {
    for (auto& b : built_) {
      // The Ref is read again for each entry, so a component that has gone since it was created is
      // passed over.
      Component* component = b.component.get();
      if (!component || !b.node->fields.is_object()) continue;
      // Looked up by the component's own type name rather than the one in the document, because
      // make_transform may have put a plain Transform in place of the type asked for.
      const ComponentType* type = ComponentRegistry::find(component->type_name());
      for (const auto& [key, value] : b.node->fields.items()) {
        // Closes the quote that warn_at opens, so a message reads: Prefab 'enemy': 'Root/Gun'
        // Shooter.rate: expected a number; skipped.
        std::string where = b.path + "' " + b.node->type + "." + key;
        const FieldInfo* field = type ? type->field(key) : nullptr;
        if (!field || !field->set) {
          warn_at(where, "unknown field");
          continue;
        }
        FieldValue v;
        std::string why;
        if (!convert(value, field->type, *field, &v, &why)) {
          warn_at(where, why);
          continue;
        }
        // The value has the declared type by now, but the setter has the last word, for instance
        // when a component reference is of another class than the member.
        if (!field->set(*component, v)) warn_at(where, "the value does not fit the field");
      }
    }
  }

  // Runs after apply_fields, so the local position and rotation handed on are those from the
  // document, and before activate, so components wake with the object already placed. Children are
  // not touched.
  void place(const Placement& at) {
    for (auto& r : roots_) {
      if (GameObject* go = r.object.get()) {
        Transform& t = go->transform();
        apply_placement(t, at, t.local_position(), t.local_rotation());
      }
    }
  }

  // Gives each root the active flag of its node and returns the roots that still exist. A root
  // marked inactive is returned too, just not switched on.
  std::vector<GameObject*> activate() {
    std::vector<GameObject*> out;
    for (auto& r : roots_) {
      if (GameObject* go = r.object.get()) {
        go->set_active(r.node->active);
        // Tested again because activating the object may run component code that destroys it; a
        // dead root must not reach the caller.
        if (r.object) out.push_back(go);
      }
    }
    return out;
  }

 private:
  // The name is copied from the document so that find_object matches what the document says, even
  // if the object has been renamed since.
  struct Root {
    std::string name;
    Ref<GameObject> object;
    const ObjectNode* node;
  };
  // Pairs a parsed node with the live component made from it. The path is kept for messages and
  // plays no part in finding the component.
  struct Built {
    const ComponentNode* node;
    Ref<Component> component;
    std::string path;
  };

  void warn(const std::string& path, const std::string& why) {
    Log::warning("Prefab '" + prefab_ + "': '" + path + "': " + why + "; skipped");
  }
  void warn_at(const std::string& where, const std::string& why) {
    Log::warning("Prefab '" + prefab_ + "': '" + where + ": " + why + "; skipped");
  }

  // Makes the transform an object is created around and never returns null. An unknown type, a
  // missing factory or a product that is not a transform ends in a plain Transform with a warning.
  std::unique_ptr<Transform> make_transform(const ComponentNode& node, const std::string& path) {
    if (node.type != "Transform") {
      const ComponentType* type = ComponentRegistry::find(node.type);
      std::unique_ptr<Component> c = type && type->factory ? type->factory() : nullptr;
      if (auto* t = dynamic_cast<Transform*>(c.get())) {
        // Ownership moves from the Component pointer to the Transform pointer; without the release
        // both would delete the same object. A product that fails the cast stays with `c` and is
        // destroyed there.
        c.release();
        return std::unique_ptr<Transform>(t);
      }
      Log::warning("Prefab '" + prefab_ + "': '" + path + "': '" + node.type +
                   "' is not a transform type; a plain Transform is used");
    }
    return std::make_unique<Transform>();
  }

  // Resolves a reference path within the objects of this instantiation, so two instances of a
  // prefab each refer to their own objects. For "Root/Gun/Tip" the head "Root" picks the root and
  // "Gun/Tip" goes to Transform::find. With equal root names the first one is used.
  GameObject* find_object(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (const auto& r : roots_) {
      if (r.name != head) continue;
      GameObject* root = r.object.get();
      if (!root) return nullptr;
      if (slash == std::string::npos) return root;
      Transform* t = root->transform().find(std::string_view(path).substr(slash + 1));
      return t ? &t->game_object() : nullptr;
    }
    return nullptr;
  }

  // Accepts integers and reals but not booleans or numeric strings, and leaves the output
  // untouched on failure, as read_vector and read_color do.
  static bool read_number(const json& j, double* out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    *out = d;
    return true;
  }

  // Takes an array of exactly `size` numbers or an object with the first `size` axes; extra keys
  // in an object are ignored. `size` must be 2 to 4. Unused components are zero, so [1, 2] with
  // size 2 gives (1, 2, 0, 0).
  static bool read_vector(const json& j, int size, glm::vec4* out) {
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    glm::vec4 v(0.0f);
    if (j.is_array()) {
      if (static_cast<int>(j.size()) != size) return false;
      for (int k = 0; k < size; ++k) {
        double d;
        if (!read_number(j[static_cast<size_t>(k)], &d)) return false;
        v[k] = static_cast<float>(d);
      }
    } else if (j.is_object()) {
      for (int k = 0; k < size; ++k) {
        const json* axis = member(j, kAxes[k]);
        double d;
        if (!axis || !read_number(*axis, &d)) return false;
        v[k] = static_cast<float>(d);
      }
    } else {
      return false;
    }
    *out = v;
    return true;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Accepts "#RRGGBB", "#RRGGBBAA", arrays of three or four numbers, and objects with r, g, b and
  // an optional a. Alpha is 1 when left out. Hex pairs are scaled to 0 to 1, but numbers are taken
  // as they are, with no scaling or clamping.
  static bool read_color(const json& j, glm::vec4* out) {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
      glm::vec4 c(0, 0, 0, 1);
      // Each pass takes two digits, so length 7 gives three channels and length 9 gives four.
      // "#FF8000" becomes 255/255, 128/255 and 0, which is about (1, 0.502, 0), with the preset
      // alpha of 1.
      for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
        int hi = hex_digit(s[1 + k * 2]), lo = hex_digit(s[2 + k * 2]);
        if (hi < 0 || lo < 0) return false;
        c[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      *out = c;
      return true;
    }
    if (j.is_array() && j.size() == 3) {
      glm::vec4 c;
      if (!read_vector(j, 3, &c)) return false;
      *out = glm::vec4(c.x, c.y, c.z, 1.0f);
      return true;
    }
    // Rebuilt as an array of three, so the recursive call lands in the branch above that fills in
    // the alpha.
    if (j.is_object() && !member(j, "a")) {
      json rgb = json::array();
      for (const char* k : {"r", "g", "b"}) {
        const json* v = member(j, k);
        if (!v) return false;
        rgb.push_back(*v);
      }
      return read_color(rgb, out);
    }
    if (j.is_object()) {
      json rgba = json::array();
      for (const char* k : {"r", "g", "b", "a"}) {
        const json* v = member(j, k);
        if (!v) return false;
        rgba.push_back(*v);
      }
      return read_vector(rgba, 4, out);
    }
    return read_vector(j, 4, out);
  }

  // Turns a JSON value into a FieldValue of the given type, or returns false with the reason in
  // `why`. The type is passed apart from the field because list items are converted with the
  // element type but the same field description. The output is to be used on success alone.
  bool convert(const json& j, FieldType type, const FieldInfo& field, FieldValue* out, std::string* why) const {
    auto expected = [&](const char* what) {
      *why = std::string("expected ") + what;
      return false;
    };
    switch (type) {
      case FieldType::None:
        return expected("nothing (the field has no type)");
      case FieldType::Bool:
        if (!j.is_boolean()) return expected("true or false");
        *out = FieldValue::of_bool(j.get<bool>());
        return true;
      case FieldType::Int: {
        // Checked before the signed case because the library counts unsigned numbers as integers
        // too, and a value above the int64 maximum would wrap to a negative one.
        if (j.is_number_unsigned()) {
          if (j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return expected("an integer in range");
          *out = FieldValue::of_int(static_cast<int64_t>(j.get<uint64_t>()));
          return true;
        }
        if (j.is_number_integer()) {
          *out = FieldValue::of_int(j.get<int64_t>());
          return true;
        }
        double d;
        // A real number passes when it is whole, so 3.0 gives 3 and 2.5 is refused. The bound lies
        // below 2^53, where a double still holds every integer exactly, so the cast neither rounds
        // nor overflows.
        if (read_number(j, &d) && std::floor(d) == d && std::fabs(d) < 9e15) {
          *out = FieldValue::of_int(static_cast<int64_t>(d));
          return true;
        }
        return expected("an integer");
      }
      case FieldType::Float: {
        double d;
        if (!read_number(j, &d)) return expected("a number");
        *out = FieldValue::of_float(d);
        return true;
      }
      case FieldType::String:
        if (!j.is_string()) return expected("a string");
        *out = FieldValue::of_string(j.get<std::string>());
        return true;
      case FieldType::Vector2:
      case FieldType::Vector3:
      case FieldType::Vector4: {
        int size = type == FieldType::Vector2 ? 2 : type == FieldType::Vector3 ? 3 : 4;
        glm::vec4 v;
        if (!read_vector(j, size, &v)) {
          *why = "expected " + std::to_string(size) + " numbers";
          return false;
        }
        *out = FieldValue::of_vector(type, v);
        return true;
      }
      case FieldType::Color: {
        glm::vec4 c;
        if (!read_color(j, &c)) return expected("a colour ([r, g, b, a] or \"#RRGGBBAA\")");
        *out = FieldValue::of_vector(FieldType::Color, c);
        return true;
      }
      case FieldType::GameObject:
      case FieldType::Component:
        return convert_reference(j, type, field, out, why);
      case FieldType::Asset:
        return convert_asset(j, field.asset_kind, out, why);
      case FieldType::List: {
        if (!j.is_array()) return expected("a list");
        if (field.element == FieldType::List || field.element == FieldType::None) {
          return expected("nothing (lists of lists are not serialized)");
        }
        std::vector<FieldValue> items;
        items.reserve(j.size());
        for (size_t k = 0; k < j.size(); ++k) {
          FieldValue item;
          std::string item_why;
          // The list's own description goes down with each item, as it holds the asset kind, the
          // accepts test and the members that the items need. One bad item refuses the whole list,
          // so the field never receives a shortened one.
          if (!convert(j[k], field.element, field, &item, &item_why)) {
            *why = "item " + std::to_string(k) + ": " + item_why;
            return false;
          }
          items.push_back(std::move(item));
        }
        *out = FieldValue::of_list(std::move(items));
        return true;
      }
      case FieldType::Record:
        return convert_record(j, field, out, why);
    }
    return expected("a known type");
  }

  // {"member": value, ...}: members left out keep their defaults; an unknown member is refused,
  // as a misspelt one would otherwise be lost without a word.
  bool convert_record(const json& j, const FieldInfo& field, FieldValue* out, std::string* why) const {
    if (!j.is_object()) {
      *why = "expected an object of members";
      return false;
    }
    for (const auto& [name, value] : j.items()) {
      bool known = false;
      for (const auto& m : field.members) known = known || m.name == name;
      if (!known) {
        *why = "unknown member '" + name + "'";
        return false;
      }
    }
    // The result is positional: value k belongs to members[k]. With members x, y and z, the input
    // {"y": 2} fills slot 1 and leaves slots 0 and 2 as default FieldValues, whatever order the
    // document uses.
    std::vector<FieldValue> values(field.members.size());
    for (size_t k = 0; k < field.members.size(); ++k) {
      const FieldInfo& m = field.members[k];
      const json* given = member(j, m.name.c_str());
      if (!given) continue;
      std::string member_why;
      if (!convert(*given, m.type, m, &values[k], &member_why)) {
        *why = "member '" + m.name + "': " + member_why;
        return false;
      }
    }
    *out = FieldValue::of_record(std::move(values));
    return true;
  }

  // Turns {"ref": path} into an object or a component of one, with an optional "component" type
  // name. Null gives an empty reference of the right type, which clears the field instead of
  // leaving it alone.
  bool convert_reference(const json& j, FieldType type, const FieldInfo& field, FieldValue* out,
                         std::string* why) const {
    if (j.is_null()) {
      *out = type == FieldType::GameObject ? FieldValue::of_object(nullptr) : FieldValue::of_component(nullptr);
      return true;
    }
    const json* ref = j.is_object() ? member(j, "ref") : nullptr;
    if (!ref || !ref->is_string()) {
      *why = "expected a reference ({\"ref\": \"Root/Child\"}) or null";
      return false;
    }
    const std::string& path = ref->get_ref<const std::string&>();
    GameObject* target = find_object(path);
    if (!target) {
      *why = "no object at '" + path + "' in this document";
      return false;
    }
    if (type == FieldType::GameObject) {
      *out = FieldValue::of_object(target);
      return true;
    }
    const json* component_type = member(j, "component");
    if (component_type && !component_type->is_string()) {
      *why = "the component of a reference is not a type name";
      return false;
    }
    // Takes the first component that passes every test, so a named type must match exactly and
    // must also suit the field. Without a name, the accepts test alone decides, and a component of
    // a derived class can fit. Those waiting to be destroyed are passed over.
    for (const auto& c : target->components()) {
      if (c->destroy_pending()) continue;
      if (component_type && component_type->get_ref<const std::string&>() != c->type_name()) continue;
      if (field.accepts && !field.accepts(*c)) continue;
      *out = FieldValue::of_component(c.get());
      return true;
    }
    *why = "'" + path + "' has no " +
           (component_type ? "component '" + component_type->get<std::string>() + "'" : std::string("fitting component")) +
           " for this field";
    return false;
  }

  // Looks the asset up among those resolved beforehand and loads nothing itself, so an asset that
  // Prefab::resolve_assets did not find is reported as not found here.
  bool convert_asset(const json& j, AssetKind kind, FieldValue* out, std::string* why) const {
    if (j.is_null()) {
      *out = FieldValue::of_asset({});
      // The empty asset still carries the field's kind, so a setter can tell which kind of asset
      // is being cleared.
      out->asset.kind = kind;
      return true;
    }
    const json* name = j.is_object() ? member(j, "asset") : nullptr;
    if (!name || !name->is_string()) {
      *why = "expected an asset reference ({\"asset\": \"name\"}) or null";
      return false;
    }
    if (const json* given = member(j, "kind")) {
      // A stated kind must agree with the field, even when an asset of the field's kind exists
      // under that name. Without one, the field's kind chooses among the assets that share the
      // name.
      auto k = given->is_string() ? parse_asset_kind(given->get<std::string>()) : std::nullopt;
      if (k && *k != kind) {
        *why = "asset '" + name->get<std::string>() + "' is referred to as " + asset_kind_name(*k) +
               ", but the field takes " + asset_kind_name(kind);
        return false;
      }
    }
    auto it = assets_.find(fold_asset_name(name->get<std::string>()));
    if (it != assets_.end()) {
      for (const auto& a : it->second) {
        if (a.kind == kind && a) {
          *out = FieldValue::of_asset(a);
          return true;
        }
      }
    }
    *why = std::string(asset_kind_name(kind)) + " '" + name->get<std::string>() + "' not found";
    return false;
  }

  const std::string& prefab_;
  const std::unordered_map<std::string, std::vector<LoadedAsset>>& assets_;
  std::vector<Root> roots_;
  std::vector<Built> built_;
};

}  // namespace

Prefab::Prefab(std::string name, std::unique_ptr<Document> doc) : name_(std::move(name)), doc_(std::move(doc)) {}
// Defined here because destroying the unique_ptr needs the complete Document type, which exists in
// this source file alone.
Prefab::~Prefab() = default;

// Returns null on any fault and writes the reason if `error` is given. Parsing is all or nothing:
// no Prefab is made from a document with a fault in any object. An empty "objects" list is valid
// and gives a prefab without roots. Assets are not looked up here; that takes a call to
// resolve_assets.
std::shared_ptr<Prefab> Prefab::parse(std::string_view text, std::string name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Prefab> {
    if (error) *error = "prefab '" + name + "': " + why;
    return nullptr;
  };
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // also a number too large for a double
    return fail(std::string("malformed JSON: ") + e.what());
  }
  if (!doc.is_object()) return fail("the document is not a JSON object");
  const json* format = member(doc, "format");
  if (!format || !format->is_string() || *format != kFormat) return fail(std::string("format is not '") + kFormat + "'");
  const json* version = member(doc, "version");
  if (!version || !version->is_number_integer() || version->get<int64_t>() < 1 || version->get<int64_t>() > kVersion) {
    return fail("unsupported version");
  }
  const json* objects = member(doc, "objects");
  if (!objects || !objects->is_array()) return fail("'objects' is not a list");
  auto d = std::make_unique<Document>();
  try {
    for (const auto& o : *objects) d->roots.push_back(parse_object(o, 0, "", d->refs));
  } catch (const ParseError& e) {
    return fail(e.why);
  }
  // The name is moved no earlier than this, since `fail` reads it for its messages.
  return std::shared_ptr<Prefab>(new Prefab(std::move(name), std::move(d)));
}

std::vector<std::string> Prefab::root_names() const {
  std::vector<std::string> names;
  if (doc_) {
    for (const auto& r : doc_->roots) names.push_back(r.name);
  }
  return names;
}

// Fills the asset map that instantiation reads, so it has to run before instances that need assets
// are made. Failures are not recorded or reported: a later call asks again for what is still
// lacking and skips name and kind pairs already found.
void Prefab::resolve_assets(const AssetResolver& resolver) {
  if (!doc_ || !resolver) return;
  for (const auto& ref : doc_->refs) {
    // Folding lets spellings that fold to the same name share one entry; convert_asset must look
    // names up with the same folding. The resolver still receives the name as written.
    auto& found = doc_->assets[fold_asset_name(ref.name)];
    auto add = [&](AssetKind kind) {
      for (const auto& a : found) {
        if (a.kind == kind) return;
      }
      LoadedAsset a = resolver(ref.name, kind);
      // An asset of another kind than asked for is dropped, so the kind test above and the one in
      // convert_asset can rely on the stored kind.
      if (a && a.kind == kind) found.push_back(std::move(a));
    };
    if (ref.kind) {
      add(*ref.kind);
    } else {
      for (AssetKind k : kReferableKinds) add(k);
    }
  }
}

// One line per reference in the order parsing met them, with duplicates kept and whether or not
// the asset was found.
std::vector<std::string> Prefab::asset_references() const {
  std::vector<std::string> out;
  if (!doc_) return out;
  for (const auto& ref : doc_->refs) {
    out.push_back(ref.kind ? ref.name + " (" + asset_kind_name(*ref.kind) + ")" : ref.name);
  }
  return out;
}

// Instantiates every root but returns just the first that survived activation, or null when there
// is none.
GameObject* Prefab::instantiate(Transform* parent) const {
  auto roots = instantiate_all(parent);
  return roots.empty() ? nullptr : roots.front();
}

GameObject* Prefab::instantiate(const Placement& at) const {
  auto roots = instantiate_all(at);
  return roots.empty() ? nullptr : roots.front();
}

std::vector<GameObject*> Prefab::instantiate_all(Transform* parent) const {
  Placement at;
  at.parent = parent;
  return instantiate_all(at);
}

// All other instantiate forms end here. The document is read and not changed, so each call makes
// an independent set of objects that share the resolved assets. The result can be shorter than the
// list of roots, since a root destroyed while waking is left out.
std::vector<GameObject*> Prefab::instantiate_all(const Placement& at) const {
  if (released_ || !doc_) {
    Log::error("Prefab '" + name_ + "': instantiated after its bundle was unloaded with its objects");
    return {};
  }
  Builder builder(name_, doc_->assets);
  // Every root is created before any field is set, so references can cross from one root to
  // another.
  for (const auto& root : doc_->roots) builder.create(root, at.parent, "");
  builder.apply_fields();
  builder.place(at);
  return builder.activate();
}

// Drops the parsed tree and the prefab's hold on its assets while the Prefab object itself lives
// on. Holders of a shared pointer can still call it: the name lists come back empty, and
// instantiating logs an error and yields nothing.
void Prefab::release() {
  released_ = true;
  doc_.reset();
}

}  // namespace sprout::engine
